// SPDX-License-Identifier: MIT
#pragma once
// WAV files for the sound card's input and the run's sound, decoded by SDL.
//
// SDL takes a chunk's length from its header and allocates that much before
// it reads: a 100-byte file that claims 4 GB would have it allocate 4 GB.
// So a regular file is read here first, and a chunk that claims more bytes
// than the file holds is read as cut off where the file ends (what SDL does
// with the bytes it finds), before SDL sees it.

#include <cstddef>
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
// The card's samples from a WAV file's bytes in memory.
bool decode_wav_u8_mono(const uint8_t* data, size_t size, int rate, std::vector<uint8_t>& out,
                        std::string& error);

}  // namespace pc
