// SPDX-License-Identifier: MIT
#include "toolkit/console.h"

#include <cstring>

#include "platform/pc.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

// The string builders keep at most this many characters, like the fixed
// buffers the results were built in.
constexpr size_t kMaxBuilt = 255;

// Display page 0 in BH for every BIOS call below.
pc::Regs bios_regs(uint8_t function) {
    pc::Regs r;
    r.set_ah(function);
    r.set_bh(0);
    return r;
}

}  // namespace

std::string repeat_char(int16_t count, char c) {
    std::string out;
    for (int16_t i = 0; i < count; ++i) out.push_back(c);
    return out;
}

std::string strip_newlines(const char* text) {
    std::string out;
    // The limit counts kept characters, not characters read: a text of 300 with 60 line breaks
    // among them still yields all 240 others.
    for (const char* p = text; *p && out.size() < kMaxBuilt; ++p)
        if (*p != '\r' && *p != '\n') out.push_back(*p);
    return out;
}

std::string strip_char(const char* text, char c) {
    std::string out;
    // As in strip_newlines, dropped characters use up none of the 255 places.
    for (const char* p = text; *p && out.size() < kMaxBuilt; ++p)
        if (*p != c) out.push_back(*p);
    return out;
}

void center_text(const char* text, int16_t row) {
    // The halving rounds down, so an odd length sits evenly around column 40: 11 characters start
    // at column 35 and end at 45, while 12 run from 34 to 45.
    int16_t len = int16_t(std::strlen(text));
    console_goto(int16_t(40 - len / 2), row);
    console_write(text);
}

int16_t is_all_digits(const char* text) {
    // A sign, a blank or a decimal point fails the test too, so "-5" gives 0.
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    return 1;
}

void put_cell(char c) {
    pc::Regs r = bios_regs(0x09);
    r.set_al(uint8_t(c));
    r.set_bl(0x07);
    // CX is the repeat count of function 9. Since the cursor does not advance, a caller writing
    // several cells has to move it between calls.
    r.cx = 1;
    pc::int86(0x10, r);
}

int16_t wait_key() {
    // When all input is used up no key can ever come: that counts as one,
    // on the graphics screen as much as in text mode.
    while (!key_waiting() && !pc::input_exhausted()) {
    }
    return 1;
}

void set_cursor(int16_t col, int16_t row) {
    pc::Regs r = bios_regs(0x02);
    r.set_dh(uint8_t(row - 1));
    r.set_dl(uint8_t(col - 1));
    pc::int86(0x10, r);
}

int16_t cursor_col() {
    pc::Regs r = bios_regs(0x03);
    pc::int86(0x10, r);
    // To hand this value back to set_cursor, add 1: after set_cursor(5, 3) the BIOS holds column 4
    // and row 2.
    return r.dl();
}

int16_t cursor_row() {
    pc::Regs r = bios_regs(0x03);
    pc::int86(0x10, r);
    return r.dh();
}

void set_cursor_shape(uint8_t start, uint8_t end) {
    pc::Regs r = bios_regs(0x01);
    r.set_ch(start);
    r.set_cl(end);
    pc::int86(0x10, r);
}

void hide_cursor() {
    // Bit 5 of the start line is the BIOS convention for an invisible cursor; the end line then
    // has no effect.
    set_cursor_shape(0x20, 0x00);
}

void normal_cursor() {
    set_cursor_shape(0x07, 0x08);
}

void text_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);

    // top/bottom edge, left/right edge, then the corners in drawing order
    char horizontal = char(0xC4), vertical = char(0xB3);
    char top_left = char(0xDA), top_right = char(0xBF);
    char bottom_left = char(0xC0), bottom_right = char(0xD9);
    // Any style other than 2 keeps the single-line characters chosen above.
    if (style == 2) {
        horizontal = char(0xCD);
        vertical = char(0xBA);
        top_left = char(0xC9);
        top_right = char(0xBB);
        bottom_left = char(0xC8);
        bottom_right = char(0xBC);
    }

    // Only the columns between the side edges are blanked: x1 = 10 and x2 = 20 give 9 blanks for
    // columns 11 to 19. A box two columns wide gives an empty string.
    std::string fill = repeat_char(int16_t(x2 - x1 - 1), ' ');
    for (int16_t y = int16_t(y1 + 1); y <= y2 - 1; ++y) {
        set_cursor(int16_t(x1 + 1), y);
        console_write(fill.c_str());
    }
    for (int16_t x = int16_t(x1 + 1); x <= x2 - 1; ++x) {
        set_cursor(x, y1);
        console_write_char(horizontal);
        set_cursor(x, y2);
        console_write_char(horizontal);
    }
    for (int16_t y = int16_t(y1 + 1); y <= y2 - 1; ++y) {
        set_cursor(x1, y);
        console_write_char(vertical);
        set_cursor(x2, y);
        console_write_char(vertical);
    }
    // The edge loops stop short of the corners, so these four writes complete the outline. Each is
    // positioned first because a console write moves the cursor.
    set_cursor(x1, y1);
    console_write_char(top_left);
    set_cursor(x2, y1);
    console_write_char(top_right);
    set_cursor(x1, y2);
    console_write_char(bottom_left);
    set_cursor(x2, y2);
    console_write_char(bottom_right);
}
