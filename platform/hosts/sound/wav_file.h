#pragma once
// WAV files for the sound card's input, decoded by SDL.
//
// SDL takes a chunk's length from its header and allocates that much before
// it reads: a 100-byte file that claims 4 GB would have it allocate 4 GB.
// So a regular file is read here first, and a chunk that claims more bytes
// than the file holds is read as cut off where the file ends (what SDL does
// with the bytes it finds), before SDL sees it.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// A WAV file converted to unsigned 8-bit mono at the given rate; false with
// the reason when it cannot be read or converted, or holds no samples.
bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error);
// The same for a WAV file's bytes in memory.
bool decode_wav_u8_mono(const uint8_t* data, size_t size, int rate, std::vector<uint8_t>& out,
                        std::string& error);

// A WAV file's samples as they are in it, in its own format, for playing;
// SDL_FreeWAV(buf) lets them go. False with the reason.
bool read_wav_samples(const std::string& path, SDL_AudioSpec& format, Uint8*& buf, Uint32& len,
                      std::string& error);

}  // namespace pc
