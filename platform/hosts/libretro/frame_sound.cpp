#include "platform/hosts/libretro/frame_sound.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace pc::retro {

static_assert(kSamplesPerRetrace * 70 == kSoundRate, "a refresh is a whole number of samples");

FrameSound::FrameSound(const SoundSource& source) {
    if (source.kind != SoundSource::File) return;
    // The card's samples (unsigned 8-bit mono) at full scale.
    std::vector<int16_t> played(source.samples.size());
    std::transform(source.samples.begin(), source.samples.end(), played.begin(),
                   [](uint8_t v) { return int16_t((int(v) - 128) * 256); });
    track_.set_input(std::move(played), 1, kDspInputRate);
}

void FrameSound::tone(uint32_t hz, double ms) {
    double end_ms = now_ns() / 1e6;
    if (open_) {
        track_.tone_off(end_ms);
        open_ = false;
    } else {
        track_.add_tone({end_ms - ms, hz, ms});
    }
}

void FrameSound::next(int16_t* stereo) {
    // A tone still sounding is heard from its start; its end comes to
    // tone() when the speaker stops.
    const Speaker& s = machine().speaker;
    if (s.on && !open_) {
        track_.tone_on(s.start_ns / 1e6, s.hz);
        open_ = true;
    }
    read_.clear();
    cursor_.read(kSamplesPerRetrace, read_);
    std::copy(read_.begin(), read_.end(), stereo);
}

}  // namespace pc::retro
