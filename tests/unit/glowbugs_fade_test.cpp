// SPDX-License-Identifier: MIT
// The colour ramp and the fade pass that glowbugs and cinders share, on the
// emulated screen: which sixth of the screen each pass touches, the halving
// with the pixel below, the darkening floor, the bottom row, the ramp's
// shape.

#include <gtest/gtest.h>

#include <cstring>

#include "glowbugs/palette_walk.h"
#include "toolkit/display.h"

namespace {

class FadeTest : public ::testing::Test {
  protected:
    void SetUp() override { set_video_mode(0x13); }
};

// A pixel above another on a row the first pass touches (row 1, column 1).
TEST_F(FadeTest, PixelTakesHalfOfItselfAndTheOneBelowLessTheDarkening) {
    struct Case {
        int above, below;
        int16_t darken;
        int result;
    } cases[] = {
        {64, 0, 2, 30}, {64, 0, 5, 27}, {0, 64, 2, 30}, {63, 0, 2, 29},     {255, 255, 2, 253},
        {4, 0, 2, 0},   {5, 0, 2, 0},   {6, 0, 2, 1},   {1, 2, 2, 0},       {0, 0, 2, 0},
        {10, 0, 5, 0},  {11, 0, 5, 0},  {12, 0, 5, 1},  {255, 255, 5, 250}, {9, 0, 5, 0},
    };
    for (const auto& c : cases) {
        set_video_mode(0x13);
        put_pixel(1, 1, c.above);
        put_pixel(1, 2, c.below);
        FadePhases phases;
        fade_pass(phases, c.darken);
        EXPECT_EQ(get_pixel(1, 1), c.result)
            << c.above << " over " << c.below << ", darken " << c.darken;
        EXPECT_EQ(get_pixel(1, 2), c.below) << "the row below is not touched in the same pass";
    }
}

// Passes 1..12 start at rows 1, 2, 3, 0, ... and columns 1, 2, 0, ...: each
// touches every second row and every third column from there, one sixth of
// the screen, and clears the bottom row where it touches it.
TEST_F(FadeTest, EachPassTouchesOneSixthByItsPhases) {
    FadePhases phases;
    for (int pass = 1; pass <= 12; ++pass) {
        std::memset(video_memory, 100, SCREEN_BYTES);
        fade_pass(phases, 2);
        int row0 = pass % 4, col0 = pass % 3;
        EXPECT_EQ(phases.fade_row_phase, row0);
        EXPECT_EQ(phases.fade_col_phase, col0);
        int touched = 0, wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                bool on = y >= row0 && (y - row0) % 2 == 0 && x >= col0 && (x - col0) % 3 == 0;
                int expect = !on ? 100 : y == 199 ? 0 : 98;
                int got = video_memory[y * 320 + x];
                touched += got != 100;
                if (got != expect) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pass " << pass;
        int rows = (200 - row0 + 1) / 2, cols = (320 - col0 + 2) / 3;
        EXPECT_EQ(touched, rows * cols) << "pass " << pass;
    }
}

// Repeated passes let a bright spot climb: the pixel above it takes up half
// its value while the spot itself, once touched, burns down.
TEST_F(FadeTest, TrailsRiseAndBurnOut) {
    for (int x = 0; x < 320; ++x) put_pixel(int16_t(x), 150, 64);
    FadePhases phases;
    bool rose = false;
    for (int pass = 0; pass < 12; ++pass) {
        fade_pass(phases, 2);
        for (int x = 0; x < 320; ++x)
            if (get_pixel(int16_t(x), 149) > 0) rose = true;
    }
    EXPECT_TRUE(rose) << "row 149 picks up the glow of row 150";
    for (int pass = 0; pass < 400; ++pass) fade_pass(phases, 2);
    for (int i = 0; i < SCREEN_BYTES; ++i) ASSERT_EQ(video_memory[i], 0) << "offset " << i;
}

TEST(WalkPalette, RampFromTheStartColourAndNearWhiteAbove) {
    struct Case {
        int16_t r, g, b;
    } cases[] = {{0, 0, 41}, {0, 0, 0}, {63, 63, 63}};
    for (const auto& c : cases) {
        set_video_mode(0x13);
        walk_palette(c.r, c.g, c.b);
        uint8_t dac[256][3];
        for (int i = 0; i < 256; ++i) get_dac(i, &dac[i][0], &dac[i][1], &dac[i][2]);
        EXPECT_EQ(dac[0][0], c.r);
        EXPECT_EQ(dac[0][1], c.g);
        EXPECT_EQ(dac[0][2], c.b);
        int climb = 0;
        for (int i = 1; i <= 63; ++i)
            for (int k = 0; k < 3; ++k) {
                int step = dac[i][k] - dac[i - 1][k];
                // A step of -1..+3, clamping at 0 and 63 only shortens it.
                EXPECT_GE(step, -1) << "entry " << i;
                EXPECT_LE(step, 3) << "entry " << i;
                EXPECT_LE(dac[i][k], 63);
                climb += step;
            }
        for (int i = 64; i < 256; ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(dac[i][k], 59) << "entry " << i;
                EXPECT_LE(dac[i][k], 63) << "entry " << i;
            }
        if (c.r == 0 && c.g == 0 && c.b == 0) {
            EXPECT_GT(climb, 3 * 20) << "the ramp climbs from black";
        }
    }
}

}  // namespace
