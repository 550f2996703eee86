#pragma once
// What the core hears, frame by frame: 44100 Hz stereo samples, sample n at
// virtual time n / 44100 s, so the sound keeps step with the picture (a
// frame of the 70 Hz refresh is 630 samples). The PC speaker's square wave
// and a WAV file the sound card hears, played aloud, mixed.

#include <cstdint>
#include <memory>
#include <vector>

namespace pc::retro {

constexpr int kSoundRate = 44100;

class FrameSound {
  public:
    virtual ~FrameSound() = default;
    // The speaker sounded hz from start_ns to end_ns of virtual time.
    virtual void tone(double start_ns, double end_ns, uint32_t hz) = 0;
    // Samples first .. first + count - 1, left and right interleaved. The
    // speaker's tone still sounding is read from the machine.
    virtual void samples(int64_t first, int count, int16_t* stereo) = 0;
};

// `played`: the sound card's WAV as unsigned 8-bit mono at 44100 Hz, played
// from virtual time 0 (empty for none).
std::unique_ptr<FrameSound> make_frame_sound(std::vector<uint8_t> played);

}  // namespace pc::retro
