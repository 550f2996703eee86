// SPDX-License-Identifier: MIT
#pragma once
// One frame of the VGA as a host shows it and a recording keeps it: the
// 64,000 palette indices of mode 0x13 and the DAC's 256 entries (6-bit red,
// green, blue). The machine takes it at each retrace; `serial` grows by one
// each time the picture changed, so a host that has shown serial N need not
// show it again.

#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace pc {

struct Frame {
    uint8_t pixels[kVideoBytes] = {};
    uint8_t dac[256][3] = {};
    uint64_t serial = 0;  // 0: never taken

    // Takes the picture; true when it differs from the one held (serial+1).
    bool take(const uint8_t* vram, const uint8_t (*palette)[3]);
    // The palette as 0xRRGGBB words (palette_rgb below).
    void rgb(uint32_t out[256]) const;
};

// A 6-bit DAC value widened to 8 bits, its top bits repeated below (63 is
// 255).
inline uint8_t dac_to_8bit(uint8_t v) {
    return uint8_t((v << 2) | (v >> 4));
}

// The palette as 0xRRGGBB words: the one conversion from the DAC to colours
// that every host and output uses, the others below built on it.
void palette_rgb(const uint8_t (*dac)[3], uint32_t out[256]);

// The bytes of a .vga snapshot: 64,000 of video memory, then 768 of DAC
// (6-bit red, green, blue of entries 0..255).
std::string vga_dump_bytes(const uint8_t* vram, const uint8_t (*dac)[3]);

// The palette as 0xAARRGGBB words, the DAC's 6-bit values widened to 8 bits.
void palette_argb32(const uint8_t (*dac)[3], uint32_t out[256]);
// The frame as 8-bit RGBA-in-memory pixels (r, g, b, 255).
void frame_to_rgba(const uint8_t* vram, const uint8_t (*dac)[3], uint8_t* out);
// Four bytes of 0xAARRGGBB, as SDL's ARGB8888 surfaces take them.
void frame_to_argb32(const uint8_t* vram, const uint8_t (*dac)[3], uint32_t* out);

}  // namespace pc
