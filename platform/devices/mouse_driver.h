// SPDX-License-Identifier: MIT
#pragma once
// The mouse driver behind interrupt 0x33, fed by the host's mouse.
//
// Functions answered (AX on entry):
//   0x00 reset: AX = 0xFFFF (driver present), BX = 3 buttons; cursor hidden
//        and centred, limits, ratio and threshold to their defaults, motion
//        counters, press and release records cleared
//   0x01 / 0x02 show / hide the cursor (a visibility counter, as drivers keep)
//   0x03 BX = buttons (bit 0 left, bit 1 right, bit 2 middle), CX, DX = position
//   0x04 CX, DX = new position, held inside the limits
//   0x05 / 0x06 press / release record of button BX (0 left, 1 right,
//        2 middle): AX = buttons, BX = count since the last query (then
//        cleared), CX, DX = position at the last one
//   0x07 / 0x08 horizontal / vertical limits CX..DX (taken in either order)
//   0x0B CX, DX = motion counters in mickeys since the last read, then cleared
//   0x0D / 0x0E light-pen emulation on / off
//   0x0F CX, DX = mickeys per 8 pixels, horizontal and vertical
//   0x13 DX = double-speed threshold in mickeys per second
//   0x14 exchange the event mask and handler: CX = new mask, DX = new
//        handler offset; CX, DX = the previous ones (the machine runs no
//        program code from interrupts, so a handler is recorded, never called)
//   0x1F disable: AX = 0x1F; the driver ignores the host's mouse until reset
//        or 0x20
//   0x20 enable again
// Positions are in the driver's virtual screen of 640 x 200 units, as in the
// 80 x 25 text mode (8 units per cell) and mode 0x13 (2 units per pixel
// across).
#include <cstdint>

#include "platform/pc.h"

namespace pc {

void mouse_driver_int(Regs& regs);
// Relative motion in mickeys and button changes from the host or a script.
void mouse_host_motion(int dx, int dy);
void mouse_host_button(int button, bool down);  // 0 left, 1 middle, 2 right

// What the driver keeps, for tests and back ends that draw the cursor.
struct MouseDriverState {
    bool enabled = true;
    int16_t cursor_level = -1;  // shown when 0
    int16_t x = 320, y = 100;
    int16_t min_x = 0, max_x = 639, min_y = 0, max_y = 199;
    int16_t motion_x = 0, motion_y = 0;  // mickeys since the last 0x0B
    uint16_t buttons = 0;                // bit 0 left, bit 1 right, bit 2 middle
    bool light_pen = true;
    int16_t ratio_x = 8, ratio_y = 16;  // mickeys per 8 pixels
    int16_t threshold = 64;             // mickeys per second
    uint16_t event_mask = 0, handler = 0;
};
const MouseDriverState& mouse_driver_state();

struct MouseDriver {
    static constexpr int kButtons = 3;
    struct ButtonRecord {
        uint16_t count = 0;
        int16_t x = 0, y = 0;
    };
    MouseDriverState s;
    // Sub-unit remainders of the cursor motion, in mickeys * 8.
    int32_t rest_x = 0, rest_y = 0;
    double last_motion_ns = -1;
    // Indexed by the driver's button numbers: 0 left, 1 right, 2 middle.
    ButtonRecord presses[kButtons], releases[kButtons];
};

}  // namespace pc
