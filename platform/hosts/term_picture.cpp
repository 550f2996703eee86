/*
 * Draws a paletted frame as half-block characters, two picture rows to a text cell, sending only
 * cells whose colours changed. resize comes first: it fits a 4:3 area to the terminal and works
 * out which frame pixels each half cell covers. encode then turns the DAC into terminal colours,
 * samples both halves of each cell and compares them with what was last sent. The stored cells and
 * the pen mirror the terminal's state, so anything else that disturbs the screen, cursor or
 * colours calls for invalidate before the next encode.
 */
#include "platform/hosts/term_picture.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output/frame.h"

namespace pc {

// ------------------------------------------------------------------ layout

TermLayout fit_picture(int cols, int rows) {
    TermLayout l;
    l.cols = std::max(cols, 1);
    l.rows = std::max(rows, 1);
    // Height h cells hold 2h pixel rows; 4:3 wants 8h/3 cells across.
    int h = std::min(l.rows, l.cols * 3 / 8);
    // With one or two columns the division above gives 0, and a picture needs at least one row.
    if (h < 1) h = 1;
    // Adding 1 before dividing rounds 8h/3 to the nearest integer: 80 x 24 cells give h = 24, w =
    // 193 / 3 = 64 and a left margin of 8.
    int w = std::min(l.cols, std::max(1, (h * 8 + 1) / 3));
    l.width = w;
    l.height = h;
    l.left = (l.cols - w) / 2;
    l.top = (l.rows - h) / 2;
    return l;
}

// Compares the nearest entry of the 6 x 6 x 6 cube with the nearest grey by squared distance; a
// tie goes to the cube. For 128, 128, 128 the cube offers 135s (index 102, distance 147) and the
// ramp an exact 128, so the result is 244.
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
    int gi2 = std::clamp((avg - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * gi2;
    int grey_d = dist(grey, grey, grey);
    return uint8_t(grey_d < cube_d ? 232 + gi2 : cube);
}

// ----------------------------------------------------------------- picture

void append_int(std::string& out, int v) {
    char buf[12];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    out.append(buf, r.ptr);
}

namespace {

void append_colour(std::string& out, bool background, uint32_t c) {
    out += background ? "48;" : "38;";
    // Bit 24 marks a palette index rather than an RGB value: 0x10000F4 becomes "5;244".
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

constexpr char kUpperHalf[] = "\xE2\x96\x80";  // U+2580
constexpr char kLowerHalf[] = "\xE2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xE2\x96\x88";  // U+2588

}  // namespace

void TermPicture::resize(int cols, int rows) {
    layout_ = fit_picture(cols, rows);
    int w = layout_.width, h2 = layout_.height * 2;
    x_begin_.resize(size_t(w));
    x_end_.resize(size_t(w));
    for (int c = 0; c < w; ++c) {
        x_begin_[size_t(c)] = std::min(c * kScreenW / w, kScreenW - 1);
        // The lower bound of one pixel keeps a span from being empty when the terminal has more
        // columns than the frame has pixels; neighbouring columns then repeat a pixel.
        x_end_[size_t(c)] = std::max(x_begin_[size_t(c)] + 1, (c + 1) * kScreenW / w);
    }
    y_begin_.resize(size_t(h2));
    y_end_.resize(size_t(h2));
    for (int r = 0; r < h2; ++r) {
        y_begin_[size_t(r)] = std::min(r * kScreenH / h2, kScreenH - 1);
        y_end_[size_t(r)] = std::max(y_begin_[size_t(r)] + 1, (r + 1) * kScreenH / h2);
    }
    invalidate();
}

void TermPicture::invalidate() {
    // Two entries a cell, upper half then lower. kUnknown must differ from any colour encode can
    // produce, or a cell could be skipped after the clear.
    shown_.assign(size_t(layout_.width) * size_t(layout_.height) * 2, kUnknown);
    full_ = true;
}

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
    // After a glyph the cursor already stands on the next cell, so a run of changed cells needs no
    // movement codes.
    if (r == row && c == col) return;
    if (r == row && col >= 0 && c > col) {
        out += "\x1b[";
        // The terminal takes a missing count as 1.
        if (c - col > 1) append_int(out, c - col);
        out += 'C';
    } else {
        out += "\x1b[";
        // Cursor addresses count from 1, the pen's from 0.
        append_int(out, r + 1);
        out += ';';
        append_int(out, c + 1);
        out += 'H';
    }
    col = c;
    row = r;
}

void TermPicture::encode(const uint8_t* vram, const uint8_t (*dac)[3], bool truecolor,
                         std::string& out) {
    if (layout_.width <= 0) return;
    Colour colour[256];
    int brightness[256];
    uint32_t rgb[256];
    palette_rgb(dac, rgb);
    for (int i = 0; i < 256; ++i) {
        uint8_t r = uint8_t(rgb[i] >> 16), g = uint8_t(rgb[i] >> 8), b = uint8_t(rgb[i]);
        colour[i] = truecolor ? (Colour(r) << 16 | Colour(g) << 8 | b)
                              : 0x1000000 | nearest_xterm256(r, g, b);
        // The weights add up to 100; the sum is only compared, so it is never scaled back.
        brightness[i] = 30 * r + 59 * g + 11 * b;
    }
    if (full_) {
        // Attributes are reset before the clear because many terminals erase with the current
        // background colour.
        out += "\x1b[0m\x1b[2J";
        pen_.fg = pen_.bg = kUnknown;
        pen_.col = pen_.row = -1;
        full_ = false;
    }
    // Where the terminal has fewer pixels than the frame, each one shows the
    // brightest pixel of the area it covers, so single-pixel sparks and stars
    // stay visible at any size.
    auto sample = [&](int cx, int sy) {
        int x0 = x_begin_[size_t(cx)], x1 = x_end_[size_t(cx)];
        int y0 = y_begin_[size_t(sy)], y1 = y_end_[size_t(sy)];
        uint8_t best = vram[y0 * kScreenW + x0];
        int best_b = brightness[best];
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = vram + y * kScreenW;
            for (int x = x0; x < x1; ++x) {
                // Strictly brighter, so among equals the first pixel in scan order wins and a
                // still frame gives the same result each time.
                if (brightness[row[x]] > best_b) {
                    best = row[x];
                    best_b = brightness[best];
                }
            }
        }
        return colour[best];
    };
    const int w = layout_.width;
    for (int cy = 0; cy < layout_.height; ++cy) {
        for (int cx = 0; cx < w; ++cx) {
            Colour up = sample(cx, 2 * cy), down = sample(cx, 2 * cy + 1);
            Colour* shown = &shown_[(size_t(cy) * size_t(w) + size_t(cx)) * 2];
            if (shown[0] == up && shown[1] == down) continue;
            shown[0] = up;
            shown[1] = down;
            pen_.move_to(layout_.left + cx, layout_.top + cy, out);
            if (up == down) {
                // A blank in the background colour or a full block in the
                // foreground colour, whichever needs no colour change.
                if (pen_.bg == up) {
                    out += ' ';
                } else if (pen_.fg == up) {
                    out += kFullBlock;
                } else {
                    // Passing the pen's own foreground leaves it untouched, even while it is
                    // unknown, so only the background code is sent.
                    pen_.set_colours(pen_.fg, up, out);
                    out += ' ';
                }
            } else {
                // The upper half block with the colours as they are, or the
                // lower one with them exchanged: the one needing fewer changes.
                int keep_upper = (pen_.fg != up) + (pen_.bg != down);
                // With the pen at foreground A on background B, a cell with B above A costs two
                // changes as an upper half but none as a lower half.
                int keep_lower = (pen_.fg != down) + (pen_.bg != up);
                if (keep_lower < keep_upper) {
                    pen_.set_colours(down, up, out);
                    out += kLowerHalf;
                } else {
                    pen_.set_colours(up, down, out);
                    out += kUpperHalf;
                }
            }
            // After the last column the cursor waits to wrap: its place is
            // not to be relied on.
            if (++pen_.col >= layout_.cols) pen_.col = pen_.row = -1;
        }
    }
}

}  // namespace pc
