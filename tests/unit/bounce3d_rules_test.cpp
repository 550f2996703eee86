// SPDX-License-Identifier: MIT
// bounce3d's rules one particle at a time: the projection and its screen
// test, the depth limits and the launch from the floor.

#include <gtest/gtest.h>

#include <cmath>

#include "bounce3d/bounce3d.h"

namespace {

TEST(Bounce3dRules, ProjectionTruncatesTowardZeroAndDrawsOnlyOnTheScreen) {
    struct Case {
        float px, py, pz;
        bool on;
        int x, y;
    } cases[] = {
        {0, 60, 150, false, 0, 0},         // the launch point: (160, 202), below the edge
        {0, 0, 150, true, 160, 100},       // the view centre
        {159, 99, 255, true, 319, 199},    // the last column and row
        {160, 0, 255, false, 0, 0},        // x 320 is off the screen
        {0, 100, 255, false, 0, 0},        // y 200
        {-160, -100, 255, true, 0, 0},     // the first column and row
        {-160.5f, 0, 255, true, 0, 100},   // -160.5 truncates to -160, not -161
        {-161, 0, 255, false, 0, 0},       // x -1
        {0.5f, 0.25f, 1, true, 287, 163},  // near: 127.5 and 63.75 from the centre
        {1e30f, 0, 1, false, 0, 0},        // gone for good: never drawn
        {-1e30f, 0, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        int16_t x = -7, y = -7;
        bool on = project(c.px, c.py, c.pz, &x, &y);
        EXPECT_EQ(on, c.on) << c.px << "," << c.py << "," << c.pz;
        if (c.on && on) {
            EXPECT_EQ(x, c.x) << c.px << "," << c.py << "," << c.pz;
            EXPECT_EQ(y, c.y) << c.px << "," << c.py << "," << c.pz;
        }
    }
}

TEST(Bounce3dRules, DepthIsHeldWithinOneTo255) {
    struct Case {
        float pz, vz, want;
    } cases[] = {{2, -2, 1}, {2, -5, 1}, {1, 0, 1}, {250, 5, 255}, {254.5f, 3, 255}, {100, 1, 101}};
    for (const auto& c : cases) {
        static Fountain f;
        f = Fountain{};
        f.gravity = 0;
        f.px[0] = 0;
        f.py[0] = 0;
        f.pz[0] = c.pz;
        f.vx[0] = f.vy[0] = 0;
        f.vz[0] = c.vz;
        move_particle(f, 0);
        EXPECT_EQ(f.pz[0], c.want) << c.pz << " moving " << c.vz;
        EXPECT_EQ(f.vz[0], c.vz) << "the velocity is kept";
    }
}

TEST(Bounce3dRules, FloorLaunchesFromTheEmitterWithTheLaunchSpeed) {
    struct Case {
        int16_t launch_speed;
        float slowest, fastest;  // -vy: launch_speed * 14 / 15 plus 0 .. below launch_speed / 15
    } cases[] = {{10, 9.333333f, 9.333333f},
                 {30, 28, 29},
                 {70, 65.333333f, 69.333333f},
                 {1, 0.933333f, 0.933333f}};
    for (const auto& c : cases) {
        static Fountain f;
        f = Fountain{};
        f.launch_speed = c.launch_speed;
        f.spread = 2;
        for (int n = 0; n < 50; ++n) {
            f.px[0] = 12;
            f.py[0] = 59.5f;
            f.pz[0] = 80;
            f.vx[0] = 1;
            f.vy[0] = 0;
            f.vz[0] = 1;
            move_particle(f, 0);  // 59.5 + gravity reaches the floor
            EXPECT_EQ(f.px[0], 0);
            EXPECT_EQ(f.py[0], 60);
            EXPECT_EQ(f.pz[0], 150);
            EXPECT_GE(-f.vy[0], c.slowest - 1e-4f) << c.launch_speed;
            EXPECT_LE(-f.vy[0], c.fastest + 1e-4f) << c.launch_speed;
            float k = -f.vy[0] - c.slowest;
            EXPECT_NEAR(k, std::round(k), 1e-4) << "a whole number above the slowest launch";
            EXPECT_GE(f.vx[0], -2);
            EXPECT_LT(f.vx[0], 2);
            EXPECT_GE(f.vz[0], -2);
            EXPECT_LT(f.vz[0], 2);
        }
    }
}

}  // namespace
