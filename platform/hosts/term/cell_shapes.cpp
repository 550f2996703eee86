// SPDX-License-Identifier: MIT
// The table of cell shapes and the choice of a cell's two colours
// (cell_shapes.h).

#include "platform/hosts/term/cell_shapes.h"

#include <algorithm>
#include <array>

#include "platform/devices/cp437.h"

namespace pc {

namespace {

constexpr char32_t kHalfBlockGlyphs[4] = {' ', 0x2580, 0x2584, 0x2588};

// Bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
constexpr char32_t kQuadrantGlyphs[16] = {
    ' ',    0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
    0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588,
};

// U+1FB00.. holds the sextants in the order of their bits (1 upper left ..
// 32 lower right) but for the two that are the left and right half blocks
// and the full block.
constexpr std::array<char32_t, 64> sextant_glyphs() {
    std::array<char32_t, 64> g{};
    for (unsigned p = 0; p < 64; ++p)
        g[p] = p == 0    ? U' '
               : p == 21 ? 0x258C
               : p == 42 ? 0x2590
               : p == 63 ? 0x2588
                         : char32_t(0x1FB00 + p - 1 - (p > 21) - (p > 42));
    return g;
}
constexpr std::array<char32_t, 64> kSextantGlyphs = sextant_glyphs();

constexpr CellShape kCellShapes[] = {
    {PictureKind::Halfblocks, 1, 2, 1, CellColours::Exact, kHalfBlockGlyphs},
    {PictureKind::Quadrants, 2, 2, 100, CellColours::BestTwo, kQuadrantGlyphs},
    {PictureKind::Sextants, 2, 3, 100, CellColours::BestTwo, kSextantGlyphs.data()},
};

int luma(uint32_t c) {
    return (30 * int(c >> 16) + 59 * int((c >> 8) & 0xFF) + 11 * int(c & 0xFF)) / 100;
}

int distance(uint32_t a, uint32_t b) {
    int dr = int(a >> 16) - int(b >> 16), dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF),
        db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

const CellShape* cell_shape(PictureKind kind) {
    for (const CellShape& s : kCellShapes)
        if (s.kind == kind) return &s;
    return nullptr;
}

std::string block_glyph(int gw, int gh, unsigned pattern) {
    std::string s;
    for (const CellShape& shape : kCellShapes) {
        if (shape.gw != gw || shape.gh != gh) continue;
        pattern &= (1u << (gw * gh)) - 1;
        if (pattern != 0) append_utf8(s, shape.glyphs[pattern]);
    }
    return s;
}

void pick_two_colours(const uint32_t* colours, int n, uint32_t& a, uint32_t& b, unsigned& pattern) {
    uint32_t distinct[8] = {};
    int nd = 0;
    for (int i = 0; i < n; ++i) {
        bool seen = false;
        for (int k = 0; k < nd; ++k) seen |= distinct[k] == colours[i];
        if (!seen) distinct[nd++] = colours[i];
    }
    a = distinct[0];
    b = nd > 1 ? distinct[1] : distinct[0];
    // A clearly darker colour is the ground the others stand on: it is kept,
    // so the shapes on it (a cross's arms, a spark) keep their outline, and
    // the other colour is the one that shows the rest best.
    int darkest = 0;
    for (int k = 1; k < nd; ++k)
        if (luma(distinct[k]) < luma(distinct[darkest])) darkest = k;
    bool ground = nd > 2;
    for (int k = 0; k < nd && ground; ++k)
        if (k != darkest && luma(distinct[k]) < luma(distinct[darkest]) + 40) ground = false;
    if (ground) {
        b = distinct[darkest];
        long best = -1;
        for (int k = 0; k < nd; ++k) {
            if (k == darkest) continue;
            long cost = 0;
            for (int p = 0; p < n; ++p)
                if (colours[p] != b)
                    cost += long(64 + luma(colours[p])) * distance(colours[p], distinct[k]);
            if (best < 0 || cost < best) {
                best = cost;
                a = distinct[k];
            }
        }
        pattern = 0;
        for (int p = 0; p < n; ++p)
            if (colours[p] != b) pattern |= 1u << p;
        return;
    }
    if (nd > 2) {
        // Each pixel's share: its error weighs more the brighter it is.
        int weight[8];
        for (int i = 0; i < n; ++i) weight[i] = 64 + luma(colours[i]);
        long best = -1;
        for (int i = 0; i < nd; ++i) {
            for (int j = i + 1; j < nd; ++j) {
                long cost = 0;
                for (int p = 0; p < n; ++p)
                    cost += long(weight[p]) * std::min(distance(colours[p], distinct[i]),
                                                       distance(colours[p], distinct[j]));
                if (best < 0 || cost < best) {
                    best = cost;
                    a = distinct[i];
                    b = distinct[j];
                }
            }
        }
    }
    pattern = 0;
    for (int p = 0; p < n; ++p)
        if (distance(colours[p], a) <= distance(colours[p], b) && (a != b)) pattern |= 1u << p;
    if (a == b) pattern = (1u << n) - 1;
}

}  // namespace pc
