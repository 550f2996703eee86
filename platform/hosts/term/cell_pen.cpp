// SPDX-License-Identifier: MIT
// The terminal's colours and the cell pen's escape sequences (cell_pen.h).

#include "platform/hosts/term/cell_pen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/hosts/term/decimal.h"

namespace pc {

// Takes the closest cube level for each channel and the closest grey to the mean, then keeps
// whichever has the smaller squared distance. For 128,128,128 the cube offers 135 three times
// (distance 147) and the ramp exactly 128, so the result is 244.
uint8_t nearest_xterm256(uint8_t r, uint8_t g, uint8_t b) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        return best;
    };
    auto dist = [&](int rr, int gg, int bb) {
        return (rr - r) * (rr - r) + (gg - g) * (gg - g) + (bb - b) * (bb - b);
    };
    int ri = level(r), gi = level(g), bi = level(b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_d = dist(kLevels[ri], kLevels[gi], kLevels[bi]);
    // The grey ramp: 232 + i is 8 + 10 i.
    int avg = (r + g + b) / 3;
    // Adding 5 rounds to the nearest step: a mean of 100 gives 97 / 10 = 9, grey 98. The clamp
    // holds a mean of 250, which gives 24, to the last step, 23.
    int gi2 = std::clamp((avg - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * gi2;
    int grey_d = dist(grey, grey, grey);
    // A tie goes to the cube.
    return uint8_t(grey_d < cube_d ? 232 + gi2 : cube);
}

TermColour term_colour(uint32_t rgb, bool truecolor) {
    if (truecolor) return rgb;
    // Bit 24 marks a palette index, so it cannot equal a 24-bit colour; append_colour picks the
    // sequence by it.
    return 0x1000000 | nearest_xterm256(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

namespace {

void append_colour(std::string& out, bool background, TermColour c) {
    out += background ? "48;" : "38;";
    if (c & 0x1000000) {
        out += "5;";
        append_int(out, int(c & 0xFF));
    } else {
        out += "2;";
        append_int(out, int(c >> 16));
        out += ';';
        append_int(out, int((c >> 8) & 0xFF));
        out += ';';
        append_int(out, int(c & 0xFF));
    }
}

}  // namespace

void CellPen::set_colours(TermColour f, TermColour b, std::string& out) {
    bool fc = f != fg, bc = b != bg;
    if (!fc && !bc) return;
    out += "\x1b[";
    if (fc) append_colour(out, false, f);
    if (fc && bc) out += ';';
    if (bc) append_colour(out, true, b);
    out += 'm';
    fg = f;
    bg = b;
}

void CellPen::move_to(int c, int r, std::string& out) {
    if (r == row && c == col) return;
    // A negative column cannot be counted from, so it takes the absolute move below.
    if (r == row && col >= 0 && c > col) {
        out += "\x1b[";
        // The terminal takes a missing count as 1.
        if (c - col > 1) append_int(out, c - col);
        out += 'C';
    } else {
        out += "\x1b[";
        // Terminal positions count from 1, the pen's from 0.
        append_int(out, r + 1);
        out += ';';
        append_int(out, c + 1);
        out += 'H';
    }
    col = c;
    row = r;
}

}  // namespace pc
