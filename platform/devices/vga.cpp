// SPDX-License-Identifier: MIT
// The VGA card: the DAC behind ports 0x3C7/0x3C8/0x3C9 and the input status
// register 0x3DA whose retrace bit follows the 70 Hz refresh of virtual time.

#include "platform/devices/vga.h"

#include <cmath>
#include <cstring>

namespace pc {

void vga_default_palette(uint8_t out[256][3]) {
    // 0..15: the sixteen text colours.
    static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    std::memcpy(out, ega, sizeof ega);
    // 16..31: a grey ramp.
    static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) out[16 + i][0] = out[16 + i][1] = out[16 + i][2] = grey[i];
    // 32..247: nine hue wheels of 24 steps, for three intensities (high,
    // medium, low) at three saturations each. Each wheel runs blue, magenta,
    // red, yellow, green, cyan and back towards blue over five levels.
    static const uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Level numbers (red, green, blue) of the 24 steps.
    static const uint8_t wheel[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    for (int g = 0; g < 9; ++g)
        for (int s = 0; s < 24; ++s)
            for (int c = 0; c < 3; ++c) out[32 + g * 24 + s][c] = levels[g][wheel[s][c]];
    // 248..255: black.
    for (int i = 248; i < 256; ++i) out[i][0] = out[i][1] = out[i][2] = 0;
}

void Vga::load_default_palette() {
    vga_default_palette(dac);
}

bool Vga::dac_read(uint16_t port, uint8_t& value) {
    switch (port) {
        case 0x3C9:
            value = dac[dac_read_index][dac_read_phase];
            if (++dac_read_phase == 3) {
                dac_read_phase = 0;
                ++dac_read_index;
            }
            return true;
        case 0x3C8:
            value = dac_write_index;
            return true;
        case 0x3C7:
            value = 0;
            return true;
        default:
            return false;
    }
}

bool Vga::dac_write(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C8:
            dac_write_index = value;
            dac_write_phase = 0;
            return true;
        case 0x3C7:
            dac_read_index = value;
            dac_read_phase = 0;
            return true;
        case 0x3C9:
            dac[dac_write_index][dac_write_phase] = value & 0x3F;
            if (++dac_write_phase == 3) {
                dac_write_phase = 0;
                ++dac_write_index;
            }
            return true;
        default:
            return false;
    }
}

uint8_t Vga::input_status(double now_ns) {
    double phase = std::fmod(now_ns, kRetracePeriodNs);
    return phase < kRetraceActiveNs ? 0x09 : 0x00;
}

}  // namespace pc
