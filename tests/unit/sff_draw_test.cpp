// SPDX-License-Identifier: MIT
// Drawing with a Sized Font on the emulated screen: lookup, advance, wrap,
// scaling, cell codes and characters missing from the set.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "toolkit/display.h"
#include "toolkit/sized_font.h"

namespace {

constexpr int kPen = 40;

// Two glyphs of 8 x 2 cells. "A": (0,0) pen colour, (0,1) code 6, (1,1)
// code 8, (2,1) blank 7, (3,1) a stray 99; "B": (1,0) pen colour only.
struct TinyFont {
    char set[84] = "AB";
    uint8_t cells[2 * 16];
    SizedFont font{};

    TinyFont() {
        std::memset(cells, 7, sizeof cells);
        cells[0] = 15;
        cells[8] = 6;
        cells[9] = 8;
        cells[11] = 99;
        cells[16 + 1] = 15;
        font.char_width = 8;
        font.char_height = 2;
        font.char_count = 2;
        font.scale_x = font.scale_y = 1;
        font.charset = set;
        font.glyphs = cells;
        font.glyph_bytes = sizeof cells;
        sff_set_color(kPen, &font);
    }
};

using Pixel = std::tuple<int, int, int>;  // x, y, colour

std::set<Pixel> lit_pixels() {
    std::set<Pixel> out;
    for (int i = 0; i < SCREEN_BYTES; ++i)
        if (video_memory[i]) out.insert({i % 320, i / 320, video_memory[i]});
    return out;
}

// What glyph "A" puts on the screen at (x, y), scale 1.
std::vector<Pixel> glyph_a(int x, int y) {
    return {{x, y, kPen}, {x, y + 1, 6}, {x + 1, y + 1, 8}};
}
std::vector<Pixel> glyph_b(int x, int y) {
    return {{x + 1, y, kPen}};
}

std::set<Pixel> join(std::initializer_list<std::vector<Pixel>> parts) {
    std::set<Pixel> out;
    for (const auto& p : parts) out.insert(p.begin(), p.end());
    return out;
}

class SffDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        set_video_mode(0x13);
        std::memset(video_memory, 0, SCREEN_BYTES);
    }
    TinyFont tiny;
};

TEST_F(SffDraw, AdvanceAndLookup) {
    struct Case {
        const char* text;
        int16_t x, y;
        std::set<Pixel> want;
        int16_t pen_x_after;
    } cases[] = {
        {"AB", 10, 100, join({glyph_a(10, 100), glyph_b(18, 100)}), 18},
        // A blank in first place moves the pen before anything is drawn.
        {" A", 10, 100, join({glyph_a(26, 100)}), 26},
        {"A B", 10, 100, join({glyph_a(10, 100), glyph_b(26, 100)}), 26},
        // "z" (122) is missing and above 83: a blank that still advances.
        {"zA", 10, 100, join({glyph_a(26, 100)}), 26},
        // "/" (47) is missing and 83 or below: it repeats the glyph before.
        {"A/B", 10, 100, join({glyph_a(10, 100), glyph_a(18, 100), glyph_b(26, 100)}), 26},
        {"B//", 10, 100, join({glyph_b(10, 100), glyph_b(18, 100), glyph_b(26, 100)}), 26},
        // ... or is a blank after a blank, also in first place.
        {"z/A", 10, 100, join({glyph_a(34, 100)}), 34},
        {"/A", 10, 100, join({glyph_a(26, 100)}), 26},
        {"", 10, 100, {}, 10},
    };
    for (const auto& c : cases) {
        std::memset(video_memory, 0, SCREEN_BYTES);
        sff_set_position(c.x, c.y, &tiny.font);
        sff_draw_text(c.text, &tiny.font);
        EXPECT_EQ(lit_pixels(), c.want) << '"' << c.text << '"';
        EXPECT_EQ(tiny.font.pen_x, c.pen_x_after) << '"' << c.text << '"';
        EXPECT_EQ(tiny.font.pen_y, c.y) << '"' << c.text << '"';
    }
}

TEST_F(SffDraw, WrapsWhenThePenReachesColumn320) {
    sff_set_position(312, 100, &tiny.font);
    sff_draw_text("AB", &tiny.font);
    // The advance to 320 wraps to column 0, char_height + 2 rows lower.
    EXPECT_EQ(lit_pixels(), join({glyph_a(312, 100), glyph_b(0, 104)}));
    EXPECT_EQ(tiny.font.pen_x, 0);
    EXPECT_EQ(tiny.font.pen_y, 104);

    // A first character is drawn where the pen is, even far right; its
    // cells past column 319 land at the left of the following row.
    std::memset(video_memory, 0, SCREEN_BYTES);
    sff_set_position(319, 50, &tiny.font);
    sff_draw_text("A", &tiny.font);
    EXPECT_EQ(lit_pixels(), (std::set<Pixel>{{319, 50, kPen}, {319, 51, 6}, {0, 52, 8}}));

    // Cells beyond the last row are not shown, and nothing else is hit.
    std::memset(video_memory, 0, SCREEN_BYTES);
    sff_set_position(5, 199, &tiny.font);
    sff_draw_text("A", &tiny.font);
    EXPECT_EQ(lit_pixels(), (std::set<Pixel>{{5, 199, kPen}}));
}

TEST_F(SffDraw, ScaleMakesBlocksAndLongerSteps) {
    sff_set_scale(2, 3, &tiny.font);
    EXPECT_EQ(tiny.font.scale_x, 2);
    EXPECT_EQ(tiny.font.scale_y, 3);
    sff_set_position(10, 100, &tiny.font);
    sff_draw_text("AB", &tiny.font);
    std::set<Pixel> want;
    auto block = [&](int x, int y, int colour) {
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 2; ++dx) want.insert({x + dx, y + dy, colour});
    };
    block(10, 100, kPen);
    block(10, 103, 6);
    block(12, 103, 8);
    block(26 + 2, 100, kPen);  // "B" one 16-pixel step on
    EXPECT_EQ(lit_pixels(), want);
    EXPECT_EQ(tiny.font.pen_x, 26);

    std::memset(video_memory, 0, SCREEN_BYTES);
    sff_set_position(304, 100, &tiny.font);
    sff_draw_text("AB", &tiny.font);
    EXPECT_EQ(tiny.font.pen_x, 0);
    EXPECT_EQ(tiny.font.pen_y, 100 + 3 * (2 + 2));

    struct Case {
        int16_t sx, sy, want_x, want_y;
    } clamps[] = {{0, -4, 1, 1}, {-32768, 1, 1, 1}, {1, 0, 1, 1}, {5, 7, 5, 7}};
    for (const auto& c : clamps) {
        sff_set_scale(c.sx, c.sy, &tiny.font);
        EXPECT_EQ(tiny.font.scale_x, c.want_x) << c.sx;
        EXPECT_EQ(tiny.font.scale_y, c.want_y) << c.sy;
    }
}

TEST_F(SffDraw, ColourIsTheLowByteAndKeptBetweenTexts) {
    sff_set_color(256 + 33, &tiny.font);
    EXPECT_EQ(tiny.font.color, 33);
    sff_set_position(0, 0, &tiny.font);
    sff_draw_text("A", &tiny.font);
    sff_set_position(100, 0, &tiny.font);
    sff_draw_text("A", &tiny.font);
    EXPECT_EQ(video_memory[0], 33);
    EXPECT_EQ(video_memory[100], 33);
    EXPECT_EQ(video_memory[320], 6) << "codes 6 and 8 ignore the colour";
}

TEST_F(SffDraw, OnlyTheFirst83PositionsOfTheSetAreSearched) {
    // A set of 84: "C" sits at position 84, beyond the search, and its code
    // (67) is 83 or below, so it repeats the glyph before it.
    static char set[85];
    std::memset(set, 'x', 84);
    set[0] = 'A';
    set[83] = 'C';
    set[84] = 0;
    static uint8_t cells[84 * 16];
    std::memset(cells, 7, sizeof cells);
    cells[0] = 15;
    cells[83 * 16] = 8;
    SizedFont font = tiny.font;
    font.charset = set;
    font.char_count = 84;
    font.glyphs = cells;
    font.glyph_bytes = sizeof cells;
    sff_set_position(0, 0, &font);
    sff_draw_text("AC", &font);
    EXPECT_EQ(lit_pixels(), (std::set<Pixel>{{0, 0, kPen}, {8, 0, kPen}}));
}

}  // namespace
