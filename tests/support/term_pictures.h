// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the terminal's pictures share: a palette of distinct
// colours and its colours as a terminal shows them, frames of noise, the
// frame spread to 4:3 at a whole scale, and the numbers of an escape
// sequence as the terminal models read them.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace m13test {

// A palette of distinct colours: entry i is (i & 63, (i * 7) & 63, (i * 13) & 63).
inline void test_palette(uint8_t (*dac)[3]) {
    for (int i = 0; i < 256; ++i) {
        dac[i][0] = uint8_t(i & 63);
        dac[i][1] = uint8_t((i * 7) & 63);
        dac[i][2] = uint8_t((i * 13) & 63);
    }
}

inline uint8_t to8(uint8_t v) {
    return uint8_t((v << 2) | (v >> 4));
}

inline uint32_t rgb_of(const uint8_t (*dac)[3], int i) {
    return uint32_t(to8(dac[i][0])) << 16 | uint32_t(to8(dac[i][1])) << 8 | to8(dac[i][2]);
}

inline std::vector<uint8_t> noise_frame(uint32_t seed, int colours = 256) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(64000);
    for (auto& p : v) p = uint8_t(rng() % uint32_t(colours));
    return v;
}

// The source pixel shown at (x, y) of a picture at whole scale n: the frame
// spread to 320 x 240 (4:3, one row in five twice), each pixel n x n.
inline uint8_t scaled(const std::vector<uint8_t>& vram, int n, int x, int y) {
    return vram[size_t(y / n * 200 / 240 * 320 + x / n)];
}

// The numbers of "a;b;c" (none for "").
inline std::vector<int> numbers(const std::string& s) {
    std::vector<int> p;
    size_t k = 0;
    while (k <= s.size() && !s.empty()) {
        size_t e = s.find(';', k);
        if (e == std::string::npos) e = s.size();
        p.push_back(std::atoi(s.substr(k, e - k).c_str()));
        k = e + 1;
    }
    return p;
}

}  // namespace m13test
