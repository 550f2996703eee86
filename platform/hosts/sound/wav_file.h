#pragma once
// WAV files for the sound card's input, decoded by SDL.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/output/sound_track.h"

namespace pc {

// A WAV file converted to unsigned 8-bit mono at the given rate, and, when
// `sound` is given, to 16-bit samples at the file's own rate and channels
// there, from one reading of the file; false with the reason when it cannot
// be read or converted, or holds no samples.
bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error, PcmSound* sound = nullptr);

}  // namespace pc
