// SPDX-License-Identifier: MIT
#pragma once
// The VGA card: the 64,000 bytes of mode 0x13's video memory, the DAC behind
// ports 0x3C7/0x3C8/0x3C9 with its auto-incrementing read and write indices,
// and the input status register 0x3DA whose retrace bit follows the 70 Hz
// refresh.

#include <cstdint>

#include "platform/pc.h"

namespace pc {

constexpr double kRetraceHz = 70.0;
constexpr double kRetracePeriodNs = 1e9 / kRetraceHz;
// Part of each refresh during which the status register shows the retrace.
constexpr double kRetraceActiveNs = 1.0e6;

struct Vga {
    uint8_t vram[kVideoBytes] = {};
    int mode = 3;
    uint8_t dac[256][3] = {};
    uint8_t dac_write_index = 0, dac_write_phase = 0;
    uint8_t dac_read_index = 0, dac_read_phase = 0;

    void load_default_palette();
    // The DAC's ports; false for a port that is not the DAC's.
    bool dac_read(uint16_t port, uint8_t& value);
    bool dac_write(uint16_t port, uint8_t value);
    // The input status register at a moment of virtual time: bit 3 vertical
    // retrace, bit 0 display disabled (also set during the retrace).
    static uint8_t input_status(double now_ns);
};

// The default 256-colour palette of mode 0x13, 6-bit components.
void vga_default_palette(uint8_t out[256][3]);

}  // namespace pc
