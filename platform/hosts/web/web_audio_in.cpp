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

void say(const std::string& what) {
    warn(what);
}

// The page's input: the microphone, or a WAV file dropped on the page while
// it plays. Silence until the page has written something (no microphone, or
// the user said no: the page says so).
class PageInput : public SoundInput {
  public:
    PageInput() { js_audio_in_start(g_ring, int(kRing), &g_written); }
    uint8_t sample(int64_t k) override {
        return reader_.sample(k, g_ring, kRing, int64_t(g_written));
    }

  private:
    LiveRingReader reader_;
};

}  // namespace

std::unique_ptr<SoundInput> open_sound_input(const std::string& text, bool live) {
    AudioSource source;
    if (auto generated = open_generated_input(text, source)) return generated;
    std::string error;
    switch (source.kind) {
        case AudioSource::List:
        case AudioSource::Silence:
        case AudioSource::Sine:
            break;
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

bool load_wav_u8_mono(const std::string&, int, std::vector<uint8_t>&, std::string& error) {
    error = "the page decodes WAV files itself";
    return false;
}

}  // namespace pc
