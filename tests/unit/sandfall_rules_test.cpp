// SPDX-License-Identifier: MIT
// One grain's update on small hand-made screens: landing on the floor,
// slipping off a one-pixel column, being lifted above the top row; and the
// grey counter's wrap.

#include <gtest/gtest.h>

#include "sandfall/sandfall.h"
#include "toolkit/display.h"

namespace {

class GrainUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        set_video_mode(0x13);
        s = Sandfall{};
    }
    // Grain 0 at (x, y) with the given speeds, drawn in grey 40.
    void place(float x, float y, float vx, float vy) {
        s.grain_x[0] = x;
        s.grain_y[0] = y;
        s.grain_vx[0] = vx;
        s.grain_vy[0] = vy;
        s.grain_color[0] = 40;
        s.grain_settled[0] = 0;
        put_pixel(int16_t(x), int16_t(y), 40);
    }
    int lit() const {
        int n = 0;
        for (int i = 0; i < SCREEN_BYTES; ++i) n += video_memory[i] != 0;
        return n;
    }
    Sandfall s;
};

TEST_F(GrainUpdate, LandsOnTheFloorBouncesSlidesAndRests) {
    place(100, 190, 3, 8);
    update_grain(s, 0);
    // 190 + 8.6 stays above the floor; the next update crosses it.
    EXPECT_FLOAT_EQ(s.grain_y[0], 198.6f);
    update_grain(s, 0);
    EXPECT_FLOAT_EQ(s.grain_y[0], 199.0f);
    EXPECT_FLOAT_EQ(s.grain_vy[0], -0.5f * (8.6f + 0.6f)) << "half the speed, turned up";
    EXPECT_FLOAT_EQ(s.grain_vx[0], 3.0f) << "no friction in the air";
    // On the floor the sideways speed falls by 1.1 an update until the grain
    // rests there; then the slot starts a new grain on row 0.
    int updates = 0;
    float vx = s.grain_vx[0];
    while (s.grain_y[0] != 0.0f && updates < 200) {
        bool on_floor = s.grain_y[0] == 199.0f;
        update_grain(s, 0);
        ++updates;
        if (on_floor && s.grain_y[0] != 0.0f) {
            EXPECT_FLOAT_EQ(s.grain_vx[0], vx / 1.1f);
        }
        vx = s.grain_vx[0];
    }
    ASSERT_LT(updates, 200) << "it came to rest";
    EXPECT_EQ(lit(), 1);
    int rest_x = -1;
    for (int x = 0; x < 320; ++x)
        if (get_pixel(x, 199) == 40) rest_x = x;
    EXPECT_GT(rest_x, 100) << "it slid to the right first";
    EXPECT_EQ(s.grain_color[0], 49) << "the new grain takes the next grey";
}

TEST_F(GrainUpdate, SlipsOffAOnePixelColumnDownToTheRight) {
    for (int16_t y = 150; y <= 199; ++y) put_pixel(100, y, 30);
    place(100, 149, 0, 0);
    update_grain(s, 0);
    EXPECT_EQ(s.grain_settled[0], 0);
    EXPECT_EQ(get_pixel(101, 150), 40) << "one pixel down to the right";
    EXPECT_EQ(get_pixel(100, 149), 0);
    EXPECT_FLOAT_EQ(s.grain_x[0], 101.0f);
    // And falls on beside the column to the floor.
    for (int i = 0; i < 100 && s.grain_color[0] == 40; ++i) update_grain(s, 0);
    EXPECT_EQ(get_pixel(101, 199), 40);
}

TEST_F(GrainUpdate, LiftedOutOfAFullColumnToRowMinusOne) {
    for (int16_t y = 0; y <= 199; ++y) put_pixel(50, y, 30);
    place(49, 0, 1.5f, 0);
    update_grain(s, 0);
    // It moved into the column's top pixel and climbed above the screen:
    // drawn nowhere, and the column is whole.
    EXPECT_EQ(int(s.grain_y[0]), -1);
    EXPECT_EQ(int(s.grain_x[0]), 50);
    EXPECT_EQ(get_pixel(49, 0), 0);
    for (int16_t y = 0; y <= 199; ++y) EXPECT_EQ(get_pixel(50, y), 30) << y;
    EXPECT_EQ(lit(), 200);
    // From there it goes on by the same rules, and never hangs.
    for (int i = 0; i < 500; ++i) update_grain(s, 0);
    EXPECT_GE(lit(), 200);
}

TEST_F(GrainUpdate, SideBouncesTestTheNeighbourTheSpeedPointsAwayFrom) {
    // The thresholds are 1.0: a slow rightward grain is tested against its
    // left neighbour, and 1.0 itself against neither.
    struct Case {
        float vx;
        bool left, right;
        float want_vx;
    } cases[] = {
        {0.5f, true, false, -0.25f}, {0.5f, false, true, 0.5f},  {2.0f, false, true, -1.0f},
        {1.0f, true, true, 1.0f},    {-2.0f, true, false, 1.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        // In the air at y = 100, after the move at (100 + vx, 100.6).
        place(100, 100, c.vx, 0);
        int16_t x = int16_t(100 + c.vx);
        if (c.left) put_pixel(int16_t(x - 1), 100, 30);
        if (c.right) put_pixel(int16_t(x + 1), 100, 30);
        update_grain(s, 0);
        EXPECT_FLOAT_EQ(s.grain_vx[0], c.want_vx) << c.vx << " " << c.left << c.right;
    }
}

TEST(GreyCounter, WrapsFrom63To23) {
    set_video_mode(0x13);
    Sandfall s;
    s.next_color = 60;
    start_grains(s);
    const int16_t want[GRAIN_COUNT] = {61, 62, 63, 23, 24, 25, 26, 27, 28, 29};
    for (int i = 0; i < GRAIN_COUNT; ++i) EXPECT_EQ(s.grain_color[i], want[i]) << i;
}

}  // namespace
