// What the sound card hears in the page. The page captures the microphone
// (getUserMedia) or plays a dropped WAV file, resamples it to the card's
// input rate as unsigned 8-bit mono and writes it into a ring in the module's
// memory; the card's sample k is mapped onto what is arriving now, kept
// within about 50 ms of it. The generated sources (silence, sine:HZ[:A])
// answer by sample number, as in every other host, so runs repeat exactly.

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/hosts/audio_in.h"
#include "platform/machine/machine.h"

namespace {

constexpr int64_t kRing = 1 << 14;
uint8_t g_ring[kRing];
// Samples the page has written so far (a double: exact far past any run).
double g_written = 0;

}  // namespace

// clang-format off
EM_JS(void, js_audio_in_start, (uint8_t* ring, int size, double* written), {
    Module.mode13.audioIn(ring, size, written);
});
// clang-format on

namespace pc {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ends_with_wav(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& ch : tail) ch = char(std::tolower(uint8_t(ch)));
    return tail == ".wav";
}

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

void say(const std::string& what) {
    warn(what);
}

class Sine : public SoundInput {
  public:
    Sine(double hz, double amplitude) : hz_(hz), amplitude_(amplitude) {}
    uint8_t sample(int64_t k) override {
        double v = 128.0 + amplitude_ * std::sin(2.0 * kPi * hz_ * double(k) / kDspInputRate);
        long r = std::lround(v);
        return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
    }

  private:
    double hz_, amplitude_;
};

// The page's input: the microphone, or a WAV file dropped on the page while
// it plays. Silence until the page has written something (no microphone, or
// the user said no: the page says so).
class PageInput : public SoundInput {
  public:
    PageInput() { js_audio_in_start(g_ring, int(kRing), &g_written); }
    uint8_t sample(int64_t k) override {
        int64_t written = int64_t(g_written);
        if (written == 0) return 128;
        int64_t newest = written - 1;
        int64_t i = k + offset_;
        if (i > newest || i < newest - kMaxLag) {
            offset_ = newest - kLag - k;
            i = k + offset_;
        }
        if (i < 0) return 128;
        return g_ring[size_t(i % kRing)];
    }

  private:
    static constexpr int64_t kLag = kDspInputRate * 30 / 1000;
    static constexpr int64_t kMaxLag = kDspInputRate * 60 / 1000;
    int64_t offset_ = 0;
};

}  // namespace

bool parse_audio_in(const std::string& text, AudioSource& out, std::string& error) {
    out = AudioSource{};
    if (text.empty() || text == "default") {
        out.kind = AudioSource::Default;
        return true;
    }
    if (text == "list") {
        out.kind = AudioSource::List;
        return true;
    }
    if (text == "silence") {
        out.kind = AudioSource::Silence;
        return true;
    }
    if (text.rfind("sine:", 0) == 0) {
        std::string rest = text.substr(5);
        std::string hz = rest, amp;
        size_t colon = rest.find(':');
        if (colon != std::string::npos) {
            hz = rest.substr(0, colon);
            amp = rest.substr(colon + 1);
        }
        out.kind = AudioSource::Sine;
        if (!parse_number(hz, out.hz) || out.hz < 0) {
            error = "sine needs a frequency of 0 Hz or more: sine:HZ[:AMPLITUDE]";
            return false;
        }
        if (colon != std::string::npos &&
            (!parse_number(amp, out.amplitude) || out.amplitude < 0 || out.amplitude > 127)) {
            error = "the sine's amplitude is 0 to 127 sample steps";
            return false;
        }
        return true;
    }
    out.name = text;
    out.kind = ends_with_wav(text) ? AudioSource::File : AudioSource::Device;
    return true;
}

std::unique_ptr<SoundInput> open_sound_input(const std::string& text, bool live) {
    AudioSource source;
    std::string error;
    if (!parse_audio_in(text, source, error) || source.kind == AudioSource::List) {
        if (error.empty()) error = "not a source";
        say("--audio-in=" + text + ": " + error + "; the sound card hears silence");
        return std::make_unique<SilentInput>();
    }
    switch (source.kind) {
        case AudioSource::List:
        case AudioSource::Silence:
            return std::make_unique<SilentInput>();
        case AudioSource::Sine:
            return std::make_unique<Sine>(source.hz, source.amplitude);
        case AudioSource::File:
            say("a page opens no files: drop " + source.name +
                " on the page instead; the sound card hears the microphone until then");
            break;
        case AudioSource::Default:
        case AudioSource::Device:
            break;
    }
    if (!live) return std::make_unique<SilentInput>();
    return std::make_unique<PageInput>();
}

bool audio_in_check(const std::string& text, std::string& error) {
    AudioSource source;
    if (!parse_audio_in(text, source, error)) {
        error = text + ": " + error;
        return false;
    }
    return true;
}

// The page's one capture device is the microphone the browser offers.
int audio_in_list(std::FILE* out) {
    std::fprintf(out, "default\tthe microphone the browser offers (it asks first)\n");
    return std::fflush(out) == 0 ? 0 : 74;
}

void audio_in_start() {
    Machine& m = machine();
    if (!m.dsp.input) m.dsp.input = open_sound_input(m.options.audio_in, m.host->live());
}

void audio_in_start(const std::string& source, bool live) {
    machine().dsp.input = open_sound_input(source, live);
}

uint8_t audio_in_sample(int64_t k) {
    Machine& m = machine();
    if (!m.dsp.input) audio_in_start();
    return m.dsp.input->sample(k);
}

void audio_in_shutdown() {
    machine().dsp.input.reset();
}

bool load_wav_u8_mono(const std::string&, int, std::vector<uint8_t>&, std::string& error) {
    error = "the page decodes WAV files itself";
    return false;
}

}  // namespace pc
