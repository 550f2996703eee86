// SPDX-License-Identifier: MIT
#include "platform/output/text_picture.h"

#include "platform/devices/font8x8.h"

namespace pc {

const uint32_t kTextColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// The pixel rows of the cell the cursor covers, or false when it is hidden
// (bit 5 of its start line). Shapes are given in the BIOS's lines of an
// 8-line cell (0x0607 is the underline), drawn on the 16-line cell as the
// VGA's cursor emulation does (lines 13 and 14).
bool cursor_rows(uint16_t shape, int& first, int& last) {
    int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
    if (start & 0x20) return false;
    start &= 0x1F;
    if (start > end) return false;
    first = start < 8 ? start * 2 + 1 : start;
    last = end < 8 ? end * 2 : end;
    if (last >= kTextCellH) last = kTextCellH - 1;
    return first <= last;
}

}  // namespace

void draw_text_picture(const uint8_t (*cells)[kTextCols][2], int cursor_col, int cursor_row,
                       uint16_t cursor_shape, uint64_t retrace, uint32_t* out) {
    bool blink_on = (retrace / 16) % 2 == 0;
    bool cursor_on = (retrace / 8) % 2 == 0;
    int cursor_first = 0, cursor_last = -1;
    if (!cursor_rows(cursor_shape, cursor_first, cursor_last)) cursor_on = false;
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < kTextCols; ++col) {
            uint8_t ch = cells[row][col][0], attr = cells[row][col][1];
            uint32_t fg = kTextColours[attr & 0x0F], bg = kTextColours[(attr >> 4) & 0x07];
            bool hide = (attr & 0x80) && !blink_on;
            bool cursor = cursor_on && col == cursor_col && row == cursor_row;
            const uint8_t* glyph = glyph8x8(ch);
            for (int y = 0; y < kTextCellH; ++y) {
                uint8_t bits = hide ? 0 : glyph[y / 2];
                if (cursor && y >= cursor_first && y <= cursor_last) bits = 0xFF;
                uint32_t* p = out + (row * kTextCellH + y) * kTextPictureW + col * kTextCellW;
                for (int x = 0; x < kTextCellW; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

}  // namespace pc
