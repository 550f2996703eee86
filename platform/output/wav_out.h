// SPDX-License-Identifier: MIT
#pragma once
// The sound track of a run alone, as a WAV file: 16-bit stereo PCM at
// 44100 Hz, from the run's start to its end. The sizes in the header are
// written at the end; a pipe or a device, which cannot go back, gets the
// largest sizes instead, which readers take as "up to the end".

#include <cstdint>
#include <string>
#include <vector>

#include "platform/output/recorder.h"

namespace pc {

class WavRecorder : public FileRecorder {
  public:
    WavRecorder(const SoundTrack* sound, double start_ms = 0);
    bool start(const std::string& path, std::string& error) override;
    void frame(const Frame& f, double ms) override;
    bool finish(double ms, const uint8_t (*dac)[3], std::string& error) override;

  private:
    void write_until(double ms);

    SoundTrack silence_;
    SoundCursor cursor_;
    int64_t first_;  // the track's sample at the recording's start
    std::vector<int16_t> samples_;
};

// The 44-byte header of a 16-bit PCM WAV file with `data_bytes` of samples.
std::string wav_header(int rate, int channels, uint32_t data_bytes);

}  // namespace pc
