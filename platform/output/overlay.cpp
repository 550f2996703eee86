// SPDX-License-Identifier: MIT
#include "platform/output/overlay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/devices/font8x8.h"

namespace pc {

namespace {

constexpr int kCols = kScreenW / 8;  // 40
constexpr int kRows = kScreenH / 8;  // 25

// The text as lines of at most `width` characters: long lines wrap at a
// blank, their continuation indented like the line's second column.
std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        start = nl + 1;
        // The continuation starts under the second column (after the first
        // gap of two blanks past the line's indentation).
        size_t first = line.find_first_not_of(' ');
        size_t gap = first == std::string::npos ? first : line.find("  ", first);
        size_t indent = gap == std::string::npos ? first : line.find_first_not_of(' ', gap);
        if (indent == std::string::npos || indent > width / 2) indent = 2;
        while (line.size() > width) {
            size_t cut = line.rfind(' ', width);
            if (cut == std::string::npos || cut <= indent) cut = width;
            lines.push_back(line.substr(0, cut));
            line = std::string(indent, ' ') + line.substr(line.find_first_not_of(' ', cut));
        }
        lines.push_back(line);
    }
    return lines;
}

// The palette entries from the least used by the frame's pixels up.
std::vector<uint8_t> by_use(const Frame& f) {
    int count[256] = {};
    for (uint8_t p : f.pixels) ++count[p];
    std::vector<uint8_t> order(256);
    for (int i = 0; i < 256; ++i) order[size_t(i)] = uint8_t(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return count[a] < count[b]; });
    return order;
}

// Text at pixel (x0, y0) in the entry `ink`; what falls off the frame is
// not drawn.
void draw_text(Frame& f, const std::string& text, int x0, int y0, uint8_t ink) {
    for (size_t c = 0; c < text.size(); ++c) {
        const uint8_t* g = glyph8x8(uint8_t(text[c]));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                int px = x0 + int(c) * 8 + x, py = y0 + y;
                if ((g[y] & (0x80 >> x)) && px >= 0 && px < kScreenW && py >= 0 && py < kScreenH)
                    f.pixels[py * kScreenW + px] = ink;
            }
        }
    }
}

// The lines in a dark blue box with white text, its top at text row
// `top` (the middle of the frame for a negative one): the two entries the
// picture uses least become the box's colours.
void draw_box(Frame& out, const std::vector<std::string>& lines, int top) {
    size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    int box_w = int(width) + 2, box_h = int(lines.size()) + 2;
    int left = (kCols - box_w) / 2;
    if (top < 0) top = (kRows - box_h) / 2;

    std::vector<uint8_t> order = by_use(out);
    uint8_t ground = order[0], ink = order[1];
    out.dac[ground][0] = out.dac[ground][1] = 0;
    out.dac[ground][2] = 24;
    std::memset(out.dac[ink], 63, 3);

    for (int y = top * 8; y < (top + box_h) * 8; ++y)
        std::memset(out.pixels + y * kScreenW + left * 8, ground, size_t(box_w) * 8);
    for (size_t r = 0; r < lines.size(); ++r)
        draw_text(out, lines[r], (left + 1) * 8, (top + 1 + int(r)) * 8, ink);
}

}  // namespace

void draw_text_box(const Frame& in, const std::string& text, Frame& out) {
    std::memcpy(out.pixels, in.pixels, sizeof out.pixels);
    std::memcpy(out.dac, in.dac, sizeof out.dac);
    out.serial = in.serial;
    std::vector<std::string> lines = wrap(text, kCols - 2);
    if (lines.size() > size_t(kRows - 2)) lines.resize(kRows - 2);
    draw_box(out, lines, -1);
}

void draw_notice(Frame& frame, const std::string& line) {
    draw_box(frame, {line.substr(0, kCols - 2)}, 1);
}

void draw_corner_lines(Frame& frame, const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t nl = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    // White: an entry that holds it already leaves the picture as it is;
    // else the one the picture uses least becomes white.
    int ink = -1;
    for (int i = 0; i < 256 && ink < 0; ++i)
        if (frame.dac[i][0] == 63 && frame.dac[i][1] == 63 && frame.dac[i][2] == 63) ink = i;
    if (ink < 0) {
        ink = by_use(frame)[0];
        std::memset(frame.dac[ink], 63, 3);
    }
    int top = kScreenH - 5 - 8 - 10 * (int(lines.size()) - 1);
    for (size_t r = 0; r < lines.size(); ++r)
        draw_text(frame, lines[r], 4, top + 10 * int(r), uint8_t(ink));
}

}  // namespace pc
