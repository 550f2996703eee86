// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 text screen as the VGA draws mode 3, for hosts that show the
// text screen as a picture: cells of 8 x 16 pixels (the machine's 8 x 8
// glyphs, each row drawn twice), the attribute's low nibble the foreground,
// bits 4-6 the background and bit 7 blinking, the 16 text colours, and the
// cursor as the lines of its shape in the colour of the text under it.

#include <cstdint>

#include "platform/devices/text_screen.h"

namespace pc {

constexpr int kTextCellW = 8, kTextCellH = 16;
constexpr int kTextPictureW = kTextCols * kTextCellW;  // 640
constexpr int kTextPictureH = kTextRows * kTextCellH;  // 400

// The 16 text colours as 0xRRGGBB.
extern const uint32_t kTextColours[16];

// Draws the cells into `out` (640 x 400 pixels of 0x00RRGGBB, row after
// row). `retrace` counts the refreshes: the cursor is shown for 8 of every
// 16, blinking text for 16 of every 32, as on the VGA.
void draw_text_picture(const uint8_t (*cells)[kTextCols][2], int cursor_col, int cursor_row,
                       uint16_t cursor_shape, uint64_t retrace, uint32_t* out);

}  // namespace pc
