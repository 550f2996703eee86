// SPDX-License-Identifier: MIT
// The display primitives on the emulated screen: the linear-offset rule, the
// inclusive rectangles, the runs without their right end, the palette.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/dac.h"
#include "toolkit/display.h"

namespace {

// Draws on the emulated 320 by 200 screen and checks the result by reading pixels back, counting
// lit bytes or comparing whole frames. The fixture sets mode 0x13 before each test, and tests set
// it again between cases, because the counts need a blank screen. Screen memory, the DAC,
// saved_palette and screen_buffer are shared globals, so the order of calls within a test matters.
class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { set_video_mode(0x13); }
    // Counts nonzero bytes, so a pixel drawn in colour 0 would go unnoticed.
    static int count_lit() {
        int n = 0;
        for (int i = 0; i < SCREEN_BYTES; ++i) n += video_memory[i] != 0;
        return n;
    }
};

// A pixel lives at y * 320 + x: (320, 5) gives 1920, the same byte as (0, 6).
TEST_F(DisplayTest, PixelOffsetRuleAcrossEdges) {
    put_pixel(320, 5, 9);
    EXPECT_EQ(get_pixel(0, 6), 9) << "x = 320 addresses column 0 of the next row";
    put_pixel(319, 4, 11);
    EXPECT_EQ(get_pixel(-1, 5), 11) << "x = -1 addresses column 319 of the row above";
    EXPECT_EQ(get_pixel(-1, 0), 0);
    put_pixel(10, 200, 5);
    put_pixel(-1, 0, 5);
    // The offset must not wrap to 16 bits: 32767 * 321 = 10518207 would become 32447, inside the
    // frame, and light a third pixel.
    put_pixel(32767, 32767, 5);
    EXPECT_EQ(get_pixel(10, 200), 0);
    EXPECT_EQ(count_lit(), 2) << "writes off the frame change nothing";
    put_pixel(3, 3, 200);
    EXPECT_EQ(get_pixel(3, 3), 200) << "pixels read back zero-extended";
    put_pixel(4, 3, 0x1FF);
    EXPECT_EQ(get_pixel(4, 3), 0xFF) << "the colour's low byte is stored";
}

// The ends may come in either order; the larger one is left out, so 10 to 20 lights columns 10 to
// 19 and equal ends light nothing.
TEST_F(DisplayTest, HlineLeavesRightEndOut) {
    struct Case {
        int16_t x1, x2;
        int lit;
    } cases[] = {{10, 10, 0}, {20, 10, 10}, {10, 20, 10}, {0, 320, 320}};
    for (const auto& c : cases) {
        set_video_mode(0x13);
        hline(c.x1, c.x2, 7, 4);
        EXPECT_EQ(count_lit(), c.lit) << c.x1 << ".." << c.x2;
        if (c.lit == 10) {
            EXPECT_EQ(get_pixel(10, 7), 4);
            EXPECT_EQ(get_pixel(19, 7), 4);
            EXPECT_EQ(get_pixel(20, 7), 0);
        }
    }
}

TEST_F(DisplayTest, BoxesAreInclusiveInEitherCornerOrder) {
    int16_t x1 = 9, y1 = 7, x2 = 3, y2 = 2;
    fill_box(x1, y1, x2, y2, 6);
    // Both corners count: 9 - 3 + 1 = 7 columns and 7 - 2 + 1 = 6 rows.
    EXPECT_EQ(count_lit(), 7 * 6);
    EXPECT_EQ(get_pixel(3, 2), 6);
    EXPECT_EQ(get_pixel(9, 7), 6);
    EXPECT_EQ(x1, 9) << "the caller's variables keep their values";
    EXPECT_EQ(y2, 2);

    for (auto fill : {fill_box, fill_box_columns, fill_box_rows}) {
        set_video_mode(0x13);
        fill(5, 5, 5, 5, 3);
        EXPECT_EQ(count_lit(), 1);
        set_video_mode(0x13);
        // Columns 320 to 330 land in columns 0 to 10 of the row below; whatever falls past row 199
        // is dropped.
        fill(300, 190, 330, 210, 3);  // runs off the right edge into the next rows
        uint8_t copy[SCREEN_BYTES];
        std::memcpy(copy, video_memory, SCREEN_BYTES);
        set_video_mode(0x13);
        fill_box(300, 190, 330, 210, 3);
        EXPECT_EQ(std::memcmp(copy, video_memory, SCREEN_BYTES), 0) << "all fills agree";
    }
}

TEST_F(DisplayTest, FrameOfWholeScreenIsItsBorder) {
    draw_frame(0, 0, 319, 199, 15);
    // The top and bottom rows own the corners, so each side column adds only 198 pixels.
    EXPECT_EQ(count_lit(), 2 * 320 + 2 * 198);
    EXPECT_EQ(get_pixel(0, 0), 15);
    EXPECT_EQ(get_pixel(319, 199), 15);
    EXPECT_EQ(get_pixel(1, 1), 0);
    EXPECT_EQ(get_pixel(160, 100), 0);
}

TEST_F(DisplayTest, PaletteRoundTripAndSave) {
    set_dac(5, 10, 20, 30);
    uint8_t r, g, b;
    get_dac(5, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    // 65 keeps its low six bits and becomes 1; 255 becomes 63.
    set_dac(6, 64 + 1, 255, 63);  // the DAC keeps six bits
    get_dac(6, &r, &g, &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 63);
    EXPECT_EQ(b, 63);
    save_palette();
    for (int i = 0; i < 256; ++i) {
        get_dac(i, &r, &g, &b);
        ASSERT_EQ(saved_palette[i][0], r) << i;
        ASSERT_EQ(saved_palette[i][1], g) << i;
        ASSERT_EQ(saved_palette[i][2], b) << i;
    }
}

TEST_F(DisplayTest, ModeSetLoadsDefaultPalette) {
    // SetUp has already loaded the defaults, so entry 1 is spoiled first to show that the second
    // mode set restores it.
    set_dac(1, 1, 2, 3);
    set_video_mode(0x13);
    m13test::expect_dac({{0, 0, 0, 0},
                         {1, 0, 0, 42},
                         {6, 42, 21, 0},
                         {7, 42, 42, 42},
                         {15, 63, 63, 63},
                         {16, 0, 0, 0},
                         {31, 63, 63, 63},
                         {32, 0, 0, 63},
                         {40, 63, 0, 0},
                         {48, 0, 63, 0},
                         {56, 31, 31, 63},
                         {104, 0, 0, 28},
                         {176, 0, 0, 16},
                         {247, 11, 12, 16},
                         {248, 0, 0, 0},
                         {255, 0, 0, 0}});
}

TEST_F(DisplayTest, BufferStartsBlankAndCopiesWholeFrames) {
    fill_box(0, 0, 319, 199, 9);
    alloc_buffer();
    ASSERT_NE(screen_buffer, nullptr);
    show_buffer();
    EXPECT_EQ(count_lit(), 0) << "a fresh buffer blanks the screen";
    // This goes to the screen alone; the buffer gets it only through grab_screen.
    put_pixel(100, 100, 42);
    grab_screen();
    EXPECT_EQ(buf_get_pixel(100, 100), 42);
    buf_put_pixel(320, 0, 8);
    EXPECT_EQ(buf_get_pixel(0, 1), 8);
    EXPECT_EQ(buf_get_pixel(0, 200), 0);
    show_buffer();
    EXPECT_EQ(get_pixel(100, 100), 42);
    EXPECT_EQ(get_pixel(0, 1), 8);
    free_buffer();
    EXPECT_EQ(screen_buffer, nullptr);
}

}  // namespace
