// SPDX-License-Identifier: MIT
#pragma once
// The pen of a picture drawn in character cells: the terminal's colours (24
// bits, or the nearest of its 256) and what the encoder last left it with,
// foreground, background and cursor, so that only what changes is sent.

#include <cstdint>
#include <string>

namespace pc {

// A terminal colour: 0xRRGGBB, or 0x1000000 + a 256-colour index.
using TermColour = uint32_t;

// The nearest colour of the 256-colour palette's 6 x 6 x 6 cube and grey
// ramp (16..255; the first 16 follow the user's theme and are left out).
uint8_t nearest_xterm256(uint8_t r, uint8_t g, uint8_t b);

// 0xRRGGBB as the terminal is given it: itself (truecolor) or its nearest
// of the 256 colours.
TermColour term_colour(uint32_t rgb, bool truecolor);

struct CellPen {
    static constexpr TermColour kUnknown = 0xFFFFFFFF;
    TermColour fg = kUnknown, bg = kUnknown;
    int col = -1, row = -1;  // the cursor, -1 when unknown

    void forget() {
        fg = bg = kUnknown;
        col = row = -1;
    }
    void set_colours(TermColour f, TermColour b, std::string& out);
    void move_to(int c, int r, std::string& out);
    // A character was written: the cursor is one cell on, or, after the
    // last of `cols` columns, waits to wrap and its place is not to be
    // relied on.
    void advance(int cols) {
        if (++col >= cols) col = row = -1;
    }
};

}  // namespace pc
