// SPDX-License-Identifier: MIT
#include "platform/output/frame.h"

#include <cstring>

namespace pc {

// Keeps a copy of the picture and turns palette indices into colours for hosts and files. take()
// compares both pixels and palette with the held copy and raises serial only on a difference; the
// first call counts even for an all-zero picture, because serial 0 means nothing is held yet. The
// colour conversions all go through palette_rgb(), so they agree.
bool Frame::take(const uint8_t* vram, const uint8_t (*palette)[3]) {
    if (serial != 0 && std::memcmp(pixels, vram, sizeof pixels) == 0 &&
        std::memcmp(dac, palette, sizeof dac) == 0)
        return false;
    std::memcpy(pixels, vram, sizeof pixels);
    std::memcpy(dac, palette, sizeof dac);
    ++serial;
    return true;
}

std::string vga_dump_bytes(const uint8_t* vram, const uint8_t (*dac)[3]) {
    std::string data(reinterpret_cast<const char*>(vram), size_t(kVideoBytes));
    data.append(reinterpret_cast<const char*>(dac), 768);
    return data;
}

void Frame::rgb(uint32_t out[256]) const {
    palette_rgb(dac, out);
}

void palette_rgb(const uint8_t (*dac)[3], uint32_t out[256]) {
    // The mask drops bits above the DAC's six before widening: 63, 32, 0 becomes 0xFF8200, as 32
    // gives 128 | 2 = 130.
    for (int i = 0; i < 256; ++i)
        out[i] = uint32_t(dac_to_8bit(dac[i][0] & 63)) << 16 |
                 uint32_t(dac_to_8bit(dac[i][1] & 63)) << 8 | dac_to_8bit(dac[i][2] & 63);
}

void palette_argb32(const uint8_t (*dac)[3], uint32_t out[256]) {
    palette_rgb(dac, out);
    for (int i = 0; i < 256; ++i) out[i] |= 0xFF000000u;
}

void frame_to_rgba(const uint8_t* vram, const uint8_t (*dac)[3], uint8_t* out) {
    uint32_t rgb[256];
    palette_rgb(dac, rgb);
    // Bytes rather than words, so that the order in memory is the same on any host.
    uint8_t lut[256][4];
    for (int i = 0; i < 256; ++i) {
        lut[i][0] = uint8_t(rgb[i] >> 16);
        lut[i][1] = uint8_t(rgb[i] >> 8);
        lut[i][2] = uint8_t(rgb[i]);
        lut[i][3] = 255;
    }
    for (int i = 0; i < kVideoBytes; ++i) std::memcpy(out + 4 * i, lut[vram[i]], 4);
}

void frame_to_argb32(const uint8_t* vram, const uint8_t (*dac)[3], uint32_t* out) {
    uint32_t lut[256];
    palette_argb32(dac, lut);
    for (int i = 0; i < kVideoBytes; ++i) out[i] = lut[vram[i]];
}

}  // namespace pc
