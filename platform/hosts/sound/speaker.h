// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker heard through SDL's audio output: each tone a square wave.
// The output device is opened on the first tone, so a program that never
// beeps never touches it.

#include <cstdint>

namespace pc {

class SdlSpeaker {
  public:
    SdlSpeaker() = default;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;
    ~SdlSpeaker();
    // Plays a square wave of hz for about ms, queued behind what is playing.
    void play(uint32_t hz, double ms);

  private:
    bool open();
    uint32_t device_ = 0;
    bool failed_ = false;  // no device at the first tone: silent for the run
    double retry_at_ = 0;  // after a loss: wall time of the next try
    double phase_ = 0;
};

}  // namespace pc
