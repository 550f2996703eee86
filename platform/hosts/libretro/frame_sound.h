// SPDX-License-Identifier: MIT
#pragma once
// What the frontend plays, frame by frame: the machine's sound track (the
// PC speaker's square wave and a WAV input played aloud, 44100 Hz stereo,
// sample n at virtual time n / 44100 s; platform/output/sound_track.h, fed
// by the speaker and the checked sound input) read in order, one refresh of
// the 70 Hz VGA at a time, so that the sound keeps step with the picture.

#include <cstdint>
#include <vector>

#include "platform/output/sound_track.h"

namespace pc::retro {

constexpr int kSoundRate = SoundTrack::kRate;
// A refresh of the 70 Hz VGA in samples of the sound.
constexpr int kSamplesPerRetrace = kSoundRate / 70;

class FrameSound {
  public:
    // Reads the track of the machine's run as it is now, from its start:
    // made for each run, after the machine is made afresh.
    FrameSound();

    // The next refresh's kSamplesPerRetrace samples, left and right
    // interleaved.
    void next(int16_t* stereo);

  private:
    SoundCursor cursor_;
    std::vector<int16_t> read_;
};

}  // namespace pc::retro
