// SPDX-License-Identifier: MIT
// What the sound card hears in the page. The page captures the microphone
// (getUserMedia) or plays a dropped WAV file, resamples it to the card's
// input rate as unsigned 8-bit mono and writes it into a ring in the module's
// memory; the card's sample k is mapped onto what is arriving now, kept
// within about 50 ms of it. The generated sources (silence, sine:HZ[:A])
// answer by sample number, as in every other host, so runs repeat exactly.

#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "platform/hosts/sound/live_ring.h"
#include "platform/hosts/sound/sound_start.h"
#include "platform/hosts/web/web_host.h"
#include "platform/machine/machine.h"

namespace {

constexpr int64_t kRing = 1 << 14;
uint8_t g_ring[kRing];
// Samples the page has written so far (a double: exact far past any run).
double g_written = 0;
// 1 once the page found no microphone, 2 once that is on the picture.
int32_t g_missing = 0;

}  // namespace

// clang-format off
EM_JS(void, js_audio_in_start, (uint8_t* ring, int size, double* written, int32_t* missing), {
    Module.mode13.audioIn(ring, size, written, missing);
});
// clang-format on

namespace pc {

namespace {

// The page's input: the microphone, or a WAV file dropped on the page while
// it plays. Silence until the page has written something (no microphone, or
// the user said no: the page says so, and the picture for a while).
class PageInput : public SoundInput {
  public:
    PageInput() { js_audio_in_start(g_ring, int(kRing), &g_written, &g_missing); }
    uint8_t sample(int64_t k) override {
        if (g_missing == 1) {
            g_missing = 2;
            show_notice(kNoSoundInputNotice);
        }
        return reader_.sample(k, g_ring, kRing, int64_t(g_written));
    }

  private:
    LiveRingReader reader_;
};

// The page has one capture device, the microphone the browser offers, and
// opens no files of its own.
class PageDevices final : public SoundDevices {
  public:
    std::unique_ptr<SoundInput> capture(const std::string&) override {
        return std::make_unique<PageInput>();
    }
    std::unique_ptr<SoundInput> play(const SoundSource& file) override {
        warn("a page opens no files: drop " + file.name +
             " on the page instead; the sound card hears the microphone until then");
        return std::make_unique<PageInput>();
    }
};

}  // namespace

std::unique_ptr<SoundInput> open_page_sound_input(const SoundSource& source) {
    PageDevices devices;
    return make_sound_input(source, &devices);
}

// The page decodes the files dropped on it itself: there is nothing to load
// before the run.
bool load_sound_file(SoundSource&, std::string&) {
    return true;
}

int list_sound_inputs(std::FILE* out) {
    std::fprintf(out, "default\tthe microphone the browser offers (it asks first)\n");
    return std::fflush(out) == 0 ? 0 : 74;
}

}  // namespace pc
