// SPDX-License-Identifier: MIT
// The frame in character cells, as a terminal shows it: the picture's place
// at 4:3, the colours, the glyphs of every shape and the choice of a cell's
// two colours, and the bytes of each frame replayed through a small terminal
// model, so a frame drawn by difference must look exactly like one drawn
// whole.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/hosts/term/cell_encoder.h"
#include "platform/hosts/term/cell_pen.h"
#include "platform/hosts/term/cell_shapes.h"
#include "platform/pc.h"
#include "tests/support/run.h"
#include "tests/support/term_pictures.h"

namespace {

using m13test::numbers;
using m13test::rgb_of;
using m13test::test_palette;

// A terminal of cells that understands what the cell pictures use: cursor
// position and forward moves, clearing, colours, and the glyphs of one cell
// shape, read back as pixels (each cell gw x gh, set ones in the foreground
// colour).
struct CellScreen {
    struct Cell {
        char32_t ch = ' ';
        uint32_t fg = 0xDEFA17, bg = 0xDEFA17;  // the default colours
    };
    int cols, rows, gw, gh;
    std::vector<Cell> cells;
    int col = 0, row = 0;
    uint32_t fg = 0xDEFA17, bg = 0xDEFA17;

    CellScreen(int c, int r, int w = 1, int h = 2)
        : cols(c), rows(r), gw(w), gh(h), cells(size_t(c * r)) {}

    // Colours as the picture gives them: 0xRRGGBB, or 0x1000000 + index.
    void sgr(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == 0) {
                fg = bg = 0xDEFA17;
            } else if ((p[i] == 38 || p[i] == 48) && i + 1 < p.size()) {
                uint32_t& dst = p[i] == 38 ? fg : bg;
                if (p[i + 1] == 2 && i + 4 < p.size()) {
                    dst = uint32_t(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
                    i += 4;
                } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                    dst = 0x1000000u | uint32_t(p[i + 2]);
                    i += 2;
                } else {
                    ADD_FAILURE() << "bad colour";
                }
            } else {
                ADD_FAILURE() << "unexpected SGR " << p[i];
            }
        }
    }

    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = uint8_t(s[i]);
            if (c == 0x1B) {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[');
                size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
                ASSERT_LT(j, s.size());
                std::string body = s.substr(i + 2, j - i - 2);
                std::vector<int> p = numbers(body);
                switch (s[j]) {
                    case 'H':
                        ASSERT_EQ(p.size(), 2u);
                        row = p[0] - 1;
                        col = p[1] - 1;
                        break;
                    case 'C':
                        col += p.empty() ? 1 : p[0];
                        break;
                    case 'J':
                        ASSERT_EQ(p, std::vector<int>{2});
                        for (Cell& cell : cells) cell = Cell{' ', fg, bg};
                        break;
                    case 'm':
                        sgr(p.empty() ? std::vector<int>{0} : p);
                        break;
                    default:
                        FAIL() << "unexpected sequence " << body << s[j];
                }
                i = j + 1;
                continue;
            }
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ASSERT_LE(i + size_t(len), s.size()) << "a character cut short";
            char32_t ch = len == 1 ? c : len == 3 ? c & 0x0F : c & 0x07;
            for (int k = 1; k < len; ++k) ch = ch << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
            i += size_t(len);
            pattern(ch, gw, gh);  // a glyph of this shape
            ASSERT_GE(row, 0);
            ASSERT_LT(row, rows);
            ASSERT_GE(col, 0);
            ASSERT_LT(col, cols) << "written past the right edge";
            cells[size_t(row * cols + col)] = Cell{ch, fg, bg};
            ++col;
        }
    }

    // Which of a cell's pixels a glyph sets, for a gw x gh grid (bit y*gw+x).
    static unsigned pattern(char32_t ch, int gw, int gh) {
        unsigned full = (1u << (gw * gh)) - 1;
        if (ch == ' ') return 0;
        if (ch == 0x2588) return full;
        if (gw == 1 && ch == 0x2580) return 1;
        if (gw == 1 && ch == 0x2584) return 2;
        if (gw == 2) {
            // Left and right halves, and the quadrants by their names.
            unsigned left = gh == 2 ? 0b0101 : 0b010101, right = left << 1;
            if (ch == 0x258C) return left;
            if (ch == 0x2590) return right;
            if (gh == 2) {
                // The quadrant blocks, U+2596..U+259F, and the upper and lower
                // halves; bits: 1 upper left, 2 upper right, 4 lower left, 8
                // lower right.
                static constexpr std::pair<char32_t, unsigned> kQuadrants[] = {
                    {0x2580, 0b0011}, {0x2584, 0b1100}, {0x2596, 0b0100}, {0x2597, 0b1000},
                    {0x2598, 0b0001}, {0x259D, 0b0010}, {0x2599, 0b1101}, {0x259A, 0b1001},
                    {0x259B, 0b0111}, {0x259C, 0b1011}, {0x259E, 0b0110}, {0x259F, 0b1110}};
                for (auto [glyph, bits] : kQuadrants)
                    if (ch == glyph) return bits;
            } else if (ch >= 0x1FB00 && ch <= 0x1FB3B) {
                // BLOCK SEXTANT-n...: the sextants 1..62 in order, the two
                // halves left out.
                unsigned k = 0;
                for (unsigned p = 1; p < 63; ++p) {
                    if (p == left || p == right) continue;
                    if (k++ == unsigned(ch - 0x1FB00)) return p;
                }
            }
        }
        ADD_FAILURE() << "not a glyph of this kind: U+" << std::hex << uint32_t(ch);
        return 0;
    }

    // The colour of pixel (x, y) of the cell grid.
    uint32_t pixel(int x, int y) const {
        const Cell& cell = cells[size_t((y / gh) * cols + x / gw)];
        unsigned p = pattern(cell.ch, gw, gh);
        return (p >> ((y % gh) * gw + x % gw)) & 1 ? cell.fg : cell.bg;
    }

    // The colours of the upper and lower half of a cell of half blocks as
    // they look.
    uint32_t half(int c, int r, bool lower) const { return pixel(c, 2 * r + (lower ? 1 : 0)); }
};

struct BlockKind {
    pc::PictureKind kind;
    int gw, gh;
};
constexpr BlockKind kHalfBlocks = {pc::PictureKind::Halfblocks, 1, 2};
constexpr BlockKind kBlockKinds[] = {
    {pc::PictureKind::Quadrants, 2, 2},
    {pc::PictureKind::Sextants, 2, 3},
};

// An encoder of kind k for a terminal of cols x rows cells of unknown size.
std::unique_ptr<pc::PictureEncoder> encoder_for(const BlockKind& k, bool truecolor, int cols,
                                                int rows) {
    auto e = pc::make_picture_encoder(k.kind, truecolor);
    e->resize(pc::TermGeometry{cols, rows, 0, 0});
    return e;
}

// What such a terminal shows of a frame sent whole by a fresh encoder;
// `bytes` gets what was sent.
CellScreen drawn_whole(const BlockKind& k, bool truecolor, int cols, int rows, const uint8_t* vram,
                       const uint8_t (*dac)[3], std::string* bytes = nullptr) {
    std::string out;
    encoder_for(k, truecolor, cols, rows)->encode(vram, dac, out);
    CellScreen scr(cols, rows, k.gw, k.gh);
    scr.feed(out);
    if (bytes) *bytes = out;
    return scr;
}

// ------------------------------------------------------------- half blocks

TEST(HalfBlockPicture, FitsAtFourThirdsCentred) {
    struct Case {
        int cols, rows, width, height, left, top;
    };
    const Case cases[] = {
        {80, 24, 64, 24, 8, 0},  // a classic terminal: height-bound
        {100, 30, 80, 30, 10, 0},   {140, 40, 107, 40, 16, 0},
        {60, 40, 59, 22, 0, 9},                          // narrow: width-bound
        {320, 120, 320, 120, 0, 0},                      // 320 x 240 half-cell pixels
        {3, 1, 3, 1, 0, 0},         {1, 1, 1, 1, 0, 0},  // never nothing
    };
    for (const Case& c : cases) {
        pc::TermLayout l = pc::fit_picture(c.cols, c.rows);
        EXPECT_EQ(l.width, c.width) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.height, c.height) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.left, c.left) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.top, c.top) << c.cols << "x" << c.rows;
    }
}

TEST(HalfBlockPicture, NearestOf256Colours) {
    struct Case {
        uint8_t r, g, b, index;
    };
    const Case cases[] = {
        {0, 0, 0, 16},    {255, 255, 255, 231}, {255, 0, 0, 196},     {0, 255, 0, 46},
        {0, 0, 255, 21},  {95, 135, 175, 67},   {128, 128, 128, 244}, {8, 8, 8, 232},
        {250, 5, 5, 196}, {100, 100, 100, 241},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::nearest_xterm256(c.r, c.g, c.b), c.index)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(HalfBlockPicture, OneLitPixelShowsInExactlyOneHalfCell) {
    // Shrunk to a terminal's size, a single spark on black is neither lost
    // nor doubled, wherever it is.
    uint8_t dac[256][3];
    test_palette(dac);
    const int spots[][2] = {{0, 0}, {319, 199}, {160, 100}, {4, 7}, {317, 3}, {1, 198}};
    for (auto [cols, rows] : {std::pair{80, 24}, std::pair{100, 30}, std::pair{61, 47}}) {
        for (auto& s : spots) {
            std::vector<uint8_t> vram(pc::kVideoBytes, 0);
            vram[size_t(s[1] * 320 + s[0])] = 63;  // bright
            CellScreen scr = drawn_whole(kHalfBlocks, true, cols, rows, vram.data(), dac);
            const pc::TermLayout l = pc::fit_picture(cols, rows);
            int lit = 0, black = 0;
            for (int r = 0; r < l.height; ++r)
                for (int c = 0; c < l.width; ++c)
                    for (bool lower : {false, true}) {
                        uint32_t v = scr.half(l.left + c, l.top + r, lower);
                        if (v == rgb_of(dac, 63)) {
                            ++lit;
                            // The spark sits where it is in the frame.
                            EXPECT_NEAR(double(c) / l.width, s[0] / 320.0, 1.0 / l.width + 1e-9);
                            EXPECT_NEAR((2.0 * r + lower) / (2 * l.height), s[1] / 200.0,
                                        1.0 / (2 * l.height) + 1e-9);
                        } else if (v == rgb_of(dac, 0)) {
                            ++black;
                        }
                    }
            EXPECT_EQ(lit, 1) << cols << "x" << rows << " spark at " << s[0] << "," << s[1];
            EXPECT_EQ(black, 2 * l.width * l.height - 1);
        }
    }
}

TEST(HalfBlockPicture, DrawingByDifferenceLooksLikeDrawingWhole) {
    // Random scenes changing by random amounts, palette changes included:
    // after every frame the terminal fed only the differences shows what a
    // terminal shown the frame whole shows.
    std::mt19937 rng(7);
    uint8_t dac[256][3];
    test_palette(dac);
    for (bool truecolor : {true, false}) {
        const int cols = 90, rows = 28;
        std::vector<uint8_t> vram(pc::kVideoBytes, 0);
        auto live = encoder_for(kHalfBlocks, truecolor, cols, rows);
        CellScreen shown(cols, rows);
        for (int frame = 0; frame < 40; ++frame) {
            int changes = frame % 5 == 0 ? 64000 : int(rng() % 400);
            for (int k = 0; k < changes; ++k) vram[rng() % pc::kVideoBytes] = uint8_t(rng() % 8);
            if (frame % 7 == 3) dac[rng() % 8][rng() % 3] = uint8_t(rng() % 64);
            std::string diff;
            live->encode(vram.data(), dac, diff);
            shown.feed(diff);

            std::string full;
            CellScreen fresh =
                drawn_whole(kHalfBlocks, truecolor, cols, rows, vram.data(), dac, &full);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    for (bool lower : {false, true})
                        ASSERT_EQ(shown.half(c, r, lower), fresh.half(c, r, lower))
                            << "frame " << frame << " cell " << c << "," << r
                            << (truecolor ? " truecolor" : " 256 colours");
            if (frame % 5 != 0) {
                EXPECT_LT(diff.size(), full.size()) << "frame " << frame;
            }
        }
    }
}

TEST(HalfBlockPicture, ColoursAndWhatIsWritten) {
    uint8_t dac[256][3];
    test_palette(dac);
    std::vector<uint8_t> vram(pc::kVideoBytes);
    for (size_t i = 0; i < vram.size(); ++i) vram[i] = uint8_t(i * 31 % 251);
    auto pic = encoder_for(kHalfBlocks, false, 80, 24);
    std::string out;
    pic->encode(vram.data(), dac, out);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a first frame clears the screen";
    EXPECT_EQ(out.find(";2;"), std::string::npos) << "truecolor codes in 256-colour mode";
    EXPECT_NE(out.find("38;5;"), std::string::npos);

    // The same frame again: nothing to write.
    std::string again;
    pic->encode(vram.data(), dac, again);
    EXPECT_EQ(again, "");

    // A resize redraws in full, in the new place.
    pic->resize(pc::TermGeometry{100, 30, 0, 0});
    std::string resized;
    pic->encode(vram.data(), dac, resized);
    EXPECT_EQ(resized.rfind("\x1b[0m\x1b[2J", 0), 0u);
    CellScreen scr(100, 30);
    scr.feed(resized);
    EXPECT_EQ(scr.half(9, 5, false), 0xDEFA17u) << "the border stays in the default colours";
    EXPECT_NE(scr.half(10, 5, false), 0xDEFA17u);
    EXPECT_NE(scr.half(89, 29, true), 0xDEFA17u);
    EXPECT_EQ(scr.half(90, 29, true), 0xDEFA17u);
}

// ------------------------------------------------------------------ blocks

TEST(BlockPicture, GlyphsForEveryPattern) {
    for (const BlockKind& k : kBlockKinds) {
        for (unsigned p = 0; p < (1u << (k.gw * k.gh)); ++p) {
            std::string g = pc::block_glyph(k.gw, k.gh, p);
            CellScreen scr(1, 1, k.gw, k.gh);
            scr.feed(g.empty() ? " " : g);
            EXPECT_EQ(CellScreen::pattern(scr.cells[0].ch, k.gw, k.gh), p)
                << k.gw << "x" << k.gh << " pattern " << p;
        }
    }
}

TEST(BlockPicture, TwoColoursThatKeepTheMost) {
    const uint32_t black = 0, white = 0xFFFFFF, red = 0xFF0000, dark_red = 0x400000,
                   grey = 0x202020, blue = 0x0000FF;
    struct Case {
        std::vector<uint32_t> cell;
        uint32_t want_a, want_b;  // as a set
        const char* why;
    };
    const Case cases[] = {
        {{black, black, black, white}, black, white, "one star on black: exact"},
        {{black, black, black, black}, black, black, "one colour"},
        {{black, grey, black, white}, black, white, "a bright star beats a dim pixel"},
        {{red, dark_red, red, black, black, black}, red, black, "near shades merge"},
        {{black, black, grey, grey, black, blue}, black, blue, "the bright colour stays"},
    };
    for (const Case& c : cases) {
        uint32_t a, b;
        unsigned pattern;
        pc::pick_two_colours(c.cell.data(), int(c.cell.size()), a, b, pattern);
        EXPECT_TRUE((a == c.want_a && b == c.want_b) || (a == c.want_b && b == c.want_a))
            << c.why << ": got " << std::hex << a << " " << b;
        for (size_t i = 0; i < c.cell.size(); ++i) {
            uint32_t shown = (pattern >> i) & 1 ? a : b;
            if (c.cell[i] == c.want_a || c.cell[i] == c.want_b) {
                EXPECT_EQ(shown, c.cell[i]) << c.why << ": pixel " << i;
            }
        }
    }
}

TEST(BlockPicture, OneLitPixelShowsInExactlyOnePixelOfTheGrid) {
    uint8_t dac[256][3];
    test_palette(dac);
    const int spots[][2] = {{0, 0}, {319, 199}, {160, 100}, {4, 7}, {317, 3}, {1, 198}};
    for (const BlockKind& k : kBlockKinds) {
        for (auto [cols, rows] : {std::pair{80, 24}, std::pair{120, 40}, std::pair{61, 47}}) {
            pc::TermLayout l = pc::fit_picture(cols, rows);
            for (auto& s : spots) {
                std::vector<uint8_t> vram(64000, 0);
                vram[size_t(s[1] * 320 + s[0])] = 63;
                CellScreen scr = drawn_whole(k, true, cols, rows, vram.data(), dac);
                int lit = 0, black = 0;
                int gw = l.width * k.gw, gh = l.height * k.gh;
                for (int y = 0; y < gh; ++y)
                    for (int x = 0; x < gw; ++x) {
                        uint32_t v = scr.pixel(l.left * k.gw + x, l.top * k.gh + y);
                        if (v == rgb_of(dac, 63)) {
                            ++lit;
                            EXPECT_NEAR(double(x) / gw, s[0] / 320.0, 1.0 / gw + 1e-9);
                            EXPECT_NEAR(double(y) / gh, s[1] / 200.0, 1.0 / gh + 1e-9);
                        } else if (v == rgb_of(dac, 0)) {
                            ++black;
                        }
                    }
                EXPECT_EQ(lit, 1) << k.gw << "x" << k.gh << " " << cols << "x" << rows
                                  << " spark at " << s[0] << "," << s[1];
                EXPECT_EQ(black, gw * gh - 1);
            }
        }
    }
}

TEST(BlockPicture, DrawingByDifferenceLooksLikeDrawingWhole) {
    std::mt19937 rng(9);
    uint8_t dac[256][3];
    test_palette(dac);
    for (const BlockKind& k : kBlockKinds) {
        for (bool truecolor : {true, false}) {
            const int cols = 90, rows = 28;
            std::vector<uint8_t> vram(64000, 0);
            auto live = encoder_for(k, truecolor, cols, rows);
            CellScreen shown(cols, rows, k.gw, k.gh);
            for (int frame = 0; frame < 30; ++frame) {
                int changes = frame % 5 == 0 ? 64000 : int(rng() % 400);
                for (int c = 0; c < changes; ++c) vram[rng() % 64000] = uint8_t(rng() % 8);
                if (frame % 7 == 3) dac[rng() % 8][rng() % 3] = uint8_t(rng() % 64);
                std::string diff;
                live->encode(vram.data(), dac, diff);
                shown.feed(diff);
                std::string full;
                CellScreen fresh = drawn_whole(k, truecolor, cols, rows, vram.data(), dac, &full);
                for (int y = 0; y < rows * k.gh; ++y)
                    for (int x = 0; x < cols * k.gw; ++x)
                        ASSERT_EQ(shown.pixel(x, y), fresh.pixel(x, y))
                            << "frame " << frame << " pixel " << x << "," << y;
                if (frame % 5 != 0) {
                    EXPECT_LT(diff.size(), full.size());
                }
            }
        }
    }
}

// crosswarp's crosses (a centre and four arms, 3 x 3 pixels) at 120 x 40,
// where a grid pixel is 1.5 frame pixels wide: in half blocks, three frame
// columns a cell, many smear into blobs or shrink to one column; in
// quadrants and sextants nearly all keep arms around a dark corner.
TEST(BlockPicture, CrosswarpCrossesStayCrossesAt120x40) {
    auto run = m13test::run_program("crosswarp", {"--snap=t3000", "--input=t3100 key Esc"});
    m13test::Snapshot snap = m13test::snapshot(run, "t3000");
    ASSERT_EQ(snap.vram.size(), 64000u);
    // The crosses standing alone: a lit centre with lit arms, black corners,
    // nothing else lit within 4 pixels.
    struct Cross {
        int x, y;
    };
    std::vector<Cross> crosses;
    for (int y = 5; y < 195; ++y)
        for (int x = 5; x < 315; ++x) {
            auto lit = [&](int dx, int dy) { return snap.at(x + dx, y + dy) != 0; };
            if (!lit(0, 0) || !lit(-1, 0) || !lit(1, 0) || !lit(0, -1) || !lit(0, 1)) continue;
            bool alone = true;
            for (int dy = -4; dy <= 4 && alone; ++dy)
                for (int dx = -4; dx <= 4 && alone; ++dx) {
                    bool arm = (dx == 0 && std::abs(dy) <= 1) || (dy == 0 && std::abs(dx) <= 1);
                    if (!arm && lit(dx, dy)) alone = false;
                }
            if (alone) crosses.push_back({x, y});
        }
    ASSERT_GE(crosses.size(), 20u) << "too few crosses in the frame to judge";
    const int cols = 120, rows = 40;
    pc::TermLayout l = pc::fit_picture(cols, rows);
    // How many of the crosses a kind shows as crosses: the grid pixels the
    // cross's 3 x 3 box falls in hold at least two lit ones (a centre and
    // arms, not a dot) spanning two columns, and, where the box is two grid
    // rows or more, are not filled (a dark corner: a plus, T or L, not a
    // block).
    auto crosses_seen = [&](const BlockKind& k) {
        CellScreen scr = drawn_whole(k, true, cols, rows, snap.vram.data(), snap.dac);
        int gw = l.width * k.gw, gh = l.height * k.gh;
        // The grid pixel a frame pixel falls in: grid pixel i covers frame
        // pixels i * size / grid up to (i + 1) * size / grid.
        auto cell_of = [](int v, int grid, int size) {
            int i = v * grid / size;
            while (i + 1 < grid && (i + 1) * size / grid <= v) ++i;
            while (i > 0 && i * size / grid > v) --i;
            return i;
        };
        int seen = 0;
        for (const Cross& c : crosses) {
            int x0 = cell_of(c.x - 1, gw, 320), x1 = cell_of(c.x + 1, gw, 320);
            int y0 = cell_of(c.y - 1, gh, 200), y1 = cell_of(c.y + 1, gh, 200);
            int lit = 0, total = 0, left = gw, right = -1;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    ++total;
                    if (scr.pixel(l.left * k.gw + x, l.top * k.gh + y) != 0) {
                        ++lit;
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            bool filled = y1 > y0 && lit == total;
            if (lit >= 2 && right > left && !filled) ++seen;
        }
        return seen;
    };
    const int n = int(crosses.size());
    int half = crosses_seen(BlockKind{pc::PictureKind::Halfblocks, 1, 2});
    for (const BlockKind& k : kBlockKinds) {
        int seen = crosses_seen(k);
        EXPECT_GE(seen * 10, n * 9)
            << k.gw << "x" << k.gh << ": " << seen << " of " << n << " crosses shown as crosses";
        EXPECT_GT(seen, half) << "no better than half blocks (" << half << ")";
        std::printf("%dx%d: %d of %d crosses shown as crosses (half blocks %d)\n", k.gw, k.gh, seen,
                    n, half);
    }
}

}  // namespace
