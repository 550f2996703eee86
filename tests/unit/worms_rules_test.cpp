// SPDX-License-Identifier: MIT
// The worm rules one step at a time: the turn rule (including the worm that
// could never move), the walls, and what a one-segment worm draws.

#include <gtest/gtest.h>

#include <cstring>

#include "toolkit/display.h"
#include "worms/worms.h"

namespace {

Worms one_worm(float x, float y, float vx, float vy, float ax, float ay) {
    Worms w;
    w.worm_count = 1;
    for (int j = 0; j < w.worm_length; ++j) {
        w.worm_x[0][j] = x;
        w.worm_y[0][j] = y;
    }
    w.worm_vx[0] = vx;
    w.worm_vy[0] = vy;
    w.worm_ax[0] = ax;
    w.worm_ay[0] = ay;
    return w;
}

TEST(WormsRules, TurnRepeatsUntilTheWormMovesAndEndsForAWormThatCannot) {
    struct Case {
        float vx, vy, ax, ay;
        float want_vx, want_vy, want_ax, want_ay;
    } cases[] = {
        {0, 0, 0.25f, 0, 0.25f, 0, 0.25f, 0},               // a still worm moves on its first turn
        {-0.5f, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0},              // one pass lands on 0: a second one
        {0, -0.75f, 0, 0.75f, 0, 0.75f, 0, 0.75f},          // the same across
        {1, 0.5f, 0.5f, 0.25f, 1.5f, 0.75f, -0.5f, 0.25f},  // past max_speed: the increment turns
        {-1, -1, -0.5f, -0.125f, -1.5f, -1.125f, 0.5f, 0.125f},
        {0, 0, 0, 0, 0, 0, 0, 0},  // nothing could ever move it: no hang
    };
    for (const auto& c : cases) {
        Worms w = one_worm(100, 100, c.vx, c.vy, c.ax, c.ay);
        turn_worm(w, 0);
        EXPECT_EQ(w.worm_vx[0], c.want_vx) << c.vx << "," << c.vy;
        EXPECT_EQ(w.worm_vy[0], c.want_vy) << c.vx << "," << c.vy;
        EXPECT_EQ(w.worm_ax[0], c.want_ax) << c.vx << "," << c.vy;
        EXPECT_EQ(w.worm_ay[0], c.want_ay) << c.vx << "," << c.vy;
    }
}

TEST(WormsRules, WallsClampTheHeadAndReflectItsMotion) {
    struct Case {
        float x, y, vx, vy;
        float want_x, want_y, want_vx, want_vy, ax_sign, ay_sign;
    } cases[] = {
        {0.5f, 50, -1, 0, 0, 50, 1, 0, -1, 1},      // left wall
        {50, 0.25f, 0, -1, 50, 0, 0, 1, 1, -1},     // top wall
        {318.5f, 50, 1, 0, 319, 50, -1, 0, -1, 1},  // right wall
        {50, 198.5f, 0, 1, 50, 199, 0, -1, 1, -1},  // bottom wall
        {0, 0, 0, 0, 0, 0, 0, 0, -1, -1},           // resting in a corner: reflected again
        {319, 199, 0, 0, 319, 199, 0, 0, -1, -1},  {100, 100, 1, 1, 101, 101, 1, 1, 1, 1},  // free
    };
    for (const auto& c : cases) {
        Worms w = one_worm(c.x, c.y, c.vx, c.vy, 0.5f, 0.5f);
        w.turn_interval = 1000;  // no turn in this step
        update_worm(w, 0);
        int h = w.worm_length - 1;
        EXPECT_EQ(w.worm_x[0][h], c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(w.worm_y[0][h], c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(w.worm_vx[0], c.want_vx) << c.x << "," << c.y;
        EXPECT_EQ(w.worm_vy[0], c.want_vy) << c.x << "," << c.y;
        EXPECT_EQ(w.worm_ax[0], 0.5f * c.ax_sign) << c.x << "," << c.y;
        EXPECT_EQ(w.worm_ay[0], 0.5f * c.ay_sign) << c.x << "," << c.y;
    }
}

TEST(WormsRules, OneSegmentWormDrawsOnlyItsNewPlace) {
    std::memset(video_memory, 0, SCREEN_BYTES);
    Worms w = one_worm(10.5f, 20.9f, 1, 1, 0, 0);
    w.worm_length = 1;
    w.color_offset = -1;
    w.trail_color = 7;
    w.turn_interval = 1000;
    update_worm(w, 0);
    EXPECT_EQ(video_memory[20 * 320 + 10], 7) << "the old place erased in the trail colour";
    EXPECT_EQ(video_memory[21 * 320 + 11], 255) << "colour_offset -1 draws in 255";
    int lit = 0;
    for (int i = 0; i < SCREEN_BYTES; ++i) lit += video_memory[i] != 0;
    EXPECT_EQ(lit, 2);
}

}  // namespace
