// SPDX-License-Identifier: MIT
#include "tests/support/wav.h"

#include <cstdint>
#include <cstdio>

#include "tests/support/run.h"

namespace m13test {

// Serialises PCM samples into an in-memory WAV image, appending the header fields lowest byte
// first so the result does not depend on the host's byte order. The second function builds on the
// first and saves its image to disk.
std::string wav_bytes(int rate, int channels, int bits, const std::string& data) {
    std::string w;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        w += char(v & 0xFF);
        w += char(v >> 8);
    };
    int frame_bytes = channels * bits / 8;
    w += "RIFF";
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 give 36.
    u32(uint32_t(36 + data.size()));
    w += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * frame_bytes));
    u16(uint16_t(frame_bytes));
    u16(uint16_t(bits));
    w += "data";
    u32(uint32_t(data.size()));
    w += data;
    return w;
}

std::string constant_wav(const std::string& tag, int level) {
    std::string path = temp_dir(tag) + "/level.wav";
    const int rate = 11025;
    // At one byte per frame, 20 s is 220500 bytes.
    std::string bytes = wav_bytes(rate, 1, 8, std::string(size_t(rate) * 20, char(level)));
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace m13test
