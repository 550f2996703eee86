// The --audio-in values, read the same way by every host, and the sound
// card's input opened from them when it first converts.

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/hosts/audio_in.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// The case is folded, so "TAKE.WAV" counts. The uint8_t cast keeps a character above 127 from
// reaching tolower as a negative number.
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
    // strtod stops at the first character it cannot use, so the end must be the text's end:
    // "440Hz" fails. "inf" and "nan" convert, and isfinite turns them away.
    return end && *end == 0 && std::isfinite(out);
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The value depends on k alone, with no phase kept between calls. 128 is the middle of the
// unsigned range: amplitude 127 swings from 1 to 255, and 0 Hz gives a steady 128.
uint8_t SineInput::sample(int64_t k) {
    constexpr double kPi = 3.14159265358979323846;
    double v = 128.0 + amplitude_ * std::sin(2.0 * kPi * hz_ * double(k) / kDspInputRate);
    long r = std::lround(v);
    return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
}

// offset_ maps k to a place in the count of all samples written, and holds while that place is 0
// to 60 ms behind the newest. Outside that window it is set anew, 30 ms behind. Were the rate
// 8000, newest 9999 and k 0, the offset would become 9759. The ring must hold more than kMaxLag
// samples, or the place read could already be overwritten.
uint8_t LiveRingReader::sample(int64_t k, const uint8_t* ring, int64_t size, int64_t written) {
    constexpr int64_t kLag = kDspInputRate * 30 / 1000;
    constexpr int64_t kMaxLag = kDspInputRate * 60 / 1000;
    if (written == 0) return 128;
    int64_t newest = written - 1;
    int64_t i = k + offset_;
    if (i > newest || i < newest - kMaxLag) {
        offset_ = newest - kLag - k;
        i = k + offset_;
    }
    // Until 30 ms have been written the place falls before the first sample: silence, and no
    // negative index.
    if (i < 0) return 128;
    return ring[size_t(i % size)];
}

// Null means that the source is a file or a device, which the caller opens from the filled-in
// `source`. Text that does not parse gives a warning and silence, not a failure.
std::unique_ptr<SoundInput> open_generated_input(const std::string& text, AudioSource& source) {
    std::string error;
    if (!parse_audio_in(text, source, error) || source.kind == AudioSource::List) {
        if (error.empty()) error = "not a source";
        warn("--audio-in=" + text + ": " + error + "; the sound card hears silence");
        return std::make_unique<SilentInput>();
    }
    if (source.kind == AudioSource::Silence) return std::make_unique<SilentInput>();
    if (source.kind == AudioSource::Sine)
        return std::make_unique<SineInput>(source.hz, source.amplitude);
    return nullptr;
}

// The fixed words are tested before the file system, so a file called "silence" has to be given as
// "./silence".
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
        // The amplitude is read only after a second colon: "sine:440" keeps AudioSource's own
        // default, while "sine:440:" fails on the empty number.
        if (colon != std::string::npos &&
            (!parse_number(amp, out.amplitude) || out.amplitude < 0 || out.amplitude > 127)) {
            error = "the sine's amplitude is 0 to 127 sample steps";
            return false;
        }
        return true;
    }
    out.name = text;
    // A .wav name is a file even when nothing exists there; another name has to be a regular file
    // now, or it is taken for a device.
    out.kind =
        ends_with_wav(text) || is_regular_file(text) ? AudioSource::File : AudioSource::Device;
    return true;
}

void audio_in_start() {
    Machine& m = machine();
    if (!m.dsp.input) m.dsp.input = open_sound_input(m.options.audio_in, m.host->live());
}

// Unlike the form without arguments, this replaces an input that is already open.
void audio_in_start(const std::string& source, bool live) {
    machine().dsp.input = open_sound_input(source, live);
}

uint8_t audio_in_sample(int64_t k) {
    Machine& m = machine();
    if (!m.dsp.input) audio_in_start();
    return m.dsp.input->sample(k);
}

// A conversion after this opens the input again from the machine's options.
void audio_in_shutdown() {
    machine().dsp.input.reset();
}

}  // namespace pc
