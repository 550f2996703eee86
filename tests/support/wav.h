// SPDX-License-Identifier: MIT
#pragma once
// WAV files for the sound card's input (--audio-in=FILE) and its unit tests.

#include <string>

namespace m13test {

// The bytes of a PCM WAV file: the 44-byte RIFF header for the format, then
// the sample data exactly as given (interleaved frames, little-endian).
std::string wav_bytes(int rate, int channels, int bits, const std::string& data);

// Writes 20 s of one constant level, unsigned 8-bit mono at 11025 Hz, to
// level.wav in a fresh temporary directory named after TAG; returns its path.
std::string constant_wav(const std::string& tag, int level);

}  // namespace m13test
