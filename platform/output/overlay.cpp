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

}  // namespace

void draw_text_box(const Frame& in, const std::string& text, Frame& out) {
    std::memcpy(out.pixels, in.pixels, sizeof out.pixels);
    std::memcpy(out.dac, in.dac, sizeof out.dac);
    out.serial = in.serial;
    std::vector<std::string> lines = wrap(text, kCols - 2);
    if (lines.size() > size_t(kRows - 2)) lines.resize(kRows - 2);
    size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    int box_w = int(width) + 2, box_h = int(lines.size()) + 2;
    int left = (kCols - box_w) / 2, top = (kRows - box_h) / 2;

    // The two entries the picture uses least become the box's dark blue and
    // white.
    int count[256] = {};
    for (uint8_t p : in.pixels) ++count[p];
    int order[256];
    for (int i = 0; i < 256; ++i) order[i] = i;
    std::stable_sort(order, order + 256, [&](int a, int b) { return count[a] < count[b]; });
    uint8_t ground = uint8_t(order[0]), ink = uint8_t(order[1]);
    out.dac[ground][0] = out.dac[ground][1] = 0;
    out.dac[ground][2] = 24;
    std::memset(out.dac[ink], 63, 3);

    for (int y = top * 8; y < (top + box_h) * 8; ++y)
        std::memset(out.pixels + y * kScreenW + left * 8, ground, size_t(box_w) * 8);
    for (size_t r = 0; r < lines.size(); ++r) {
        for (size_t c = 0; c < lines[r].size(); ++c) {
            const uint8_t* g = glyph8x8(uint8_t(lines[r][c]));
            int x0 = (left + 1 + int(c)) * 8, y0 = (top + 1 + int(r)) * 8;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (g[y] & (0x80 >> x)) out.pixels[(y0 + y) * kScreenW + x0 + x] = ink;
        }
    }
}

}  // namespace pc
