#pragma once
// WAV files read without the host's sound library (a core lives inside the
// frontend's process): PCM of 8, 16, 24 or 32 bits and 32-bit float, any
// number of channels, mixed to one and resampled linearly to the rate asked.

#include <cstdint>
#include <string>
#include <vector>

namespace pc::retro {

// The file as unsigned 8-bit mono samples at `rate` (128 is silence);
// false with the reason when it is no WAV we read or holds no samples.
bool read_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error);

}  // namespace pc::retro
