// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/frame_sound.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace pc::retro {

// 44100 / 70 is exactly 630; a remainder would be dropped at each refresh, and the sound would
// drift from the picture.
static_assert(kSamplesPerRetrace * 70 == kSoundRate, "a refresh is a whole number of samples");

FrameSound::FrameSound() : cursor_(machine().sound) {}

void FrameSound::next(int16_t* stereo) {
    read_.clear();
    cursor_.read(kSamplesPerRetrace, read_);
    std::copy(read_.begin(), read_.end(), stereo);
}

}  // namespace pc::retro
