// SPDX-License-Identifier: MIT
// crosswarp's wandering birth point on small fixtures: the phases turning at
// their ends, the frequency steps, the depth a star is reborn at, and the
// keys that set how often the frequencies step.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crosswarp/crosswarp.h"
#include "platform/devices/keyboard.h"

namespace {

// Runs respawn_star and handle_key on a CrossState and compares the fields they leave with
// expected values. Each test starts from start_cross with both phases zeroed, overrides the fields
// it studies and relies on start_cross for the rest, such as the period of 750. In a respawn the
// phase moves first, then its product with the frequency places the star through a cosine.
CrossState start() {
    CrossState s;
    start_cross(s);
    s.wander_y = 0;
    s.wander_x = 0;
    return s;
}

// The step turns only once 161 is reached, so 159 goes to 160, 161, 160. The y case relies on
// start_cross leaving its step at 1.
TEST(CrosswarpBirth, PhasesTurnBackAt161) {
    CrossState s = start();
    s.wander_y = 159;
    s.wander_x = -159;
    s.wander_x_step = -1;
    std::vector<int> ys, xs;
    Star star{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        respawn_star(star, s);
        ys.push_back(s.wander_y);
        xs.push_back(s.wander_x);
    }
    EXPECT_EQ(ys, (std::vector<int>{160, 161, 160, 159}));
    EXPECT_EQ(xs, (std::vector<int>{-160, -161, -160, -159}));
}

// The count has to pass the period: the 750th respawn leaves it at 750, the next clears it.
TEST(CrosswarpBirth, FrequencyStepsEveryPeriodPlusOneRespawns) {
    CrossState s = start();
    Star star{0, 0, 0};
    for (int i = 0; i < 750; ++i) respawn_star(star, s);
    EXPECT_EQ(s.wander_y_freq, 1);
    EXPECT_EQ(s.respawn_count, 750);
    respawn_star(star, s);
    EXPECT_EQ(s.wander_y_freq, 2) << "the 751st respawn steps";
    EXPECT_EQ(s.wander_x_freq, 2);
    EXPECT_EQ(s.respawn_count, 0);

    // At period 0 every respawn steps; the frequencies turn past their ends.
    struct Case {
        int16_t y_freq, y_step, x_freq, x_step;
        std::vector<int> ys, xs;
    } cases[] = {{800, 1, 175, 1, {801, 800, 799}, {176, 175, 174}},
                 {1, -1, 1, -1, {0, 1, 2}, {0, 1, 2}}};
    for (const auto& c : cases) {
        CrossState t = start();
        t.freq_period = 0;
        t.wander_y_freq = c.y_freq;
        t.wander_y_freq_step = c.y_step;
        t.wander_x_freq = c.x_freq;
        t.wander_x_freq_step = c.x_step;
        std::vector<int> ys, xs;
        for (int i = 0; i < 3; ++i) {
            respawn_star(star, t);
            ys.push_back(t.wander_y_freq);
            xs.push_back(t.wander_x_freq);
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(xs, c.xs);
    }
}

TEST(CrosswarpBirth, WherePhaseAndFrequencyPutTheStar) {
    struct Case {
        int16_t wander_y, y_freq, wander_x, x_freq;
        int16_t y, x;
    } cases[] = {
        {-1, 1, -1, 1, 40, 40},     // both phases reach 0: cos 0
        {5, 0, 8, 0, 40, 40},       // a frequency of 0 gives the cosine of 0
        {2, 1, 3, 1, -39, -26},     // cos 3 and cos 4 radians
        {159, 801, 0, 1, -38, 21},  // 160 * 801 wraps to -2912
    };
    for (const auto& c : cases) {
        CrossState s = start();
        s.wander_y = c.wander_y;
        s.wander_y_freq = c.y_freq;
        s.wander_x = c.wander_x;
        s.wander_x_freq = c.x_freq;
        Star star{100, 100, 0};
        respawn_star(star, s);
        EXPECT_EQ(star.y, c.y) << c.wander_y << " * " << c.y_freq;
        EXPECT_EQ(star.x, c.x) << c.wander_x << " * " << c.x_freq;
    }
}

// The move has already taken vel_z off z, so adding it back gives the earlier depth: 99 + 1 = 100,
// and 256 - 100 = 156.
TEST(CrosswarpBirth, RebornAt256MinusTheDepthBeforeTheMove) {
    struct Case {
        int16_t z_after_move, vel_z, z;
    } cases[] = {{0, 1, 255}, {-9, 10, 255}, {256, -1, 1}, {99, 1, 156}, {120, 0, 136}};
    for (const auto& c : cases) {
        CrossState s = start();
        s.vel_z = c.vel_z;
        Star star{0, 0, c.z_after_move};
        respawn_star(star, s);
        EXPECT_EQ(star.z, c.z);
    }
}

// A press changes the period by 3 and the result is clamped: 8998 + 3 = 9001 becomes 9000, 2 - 3
// becomes 0.
TEST(CrosswarpBirth, PeriodKeysStopAt0And9000) {
    struct Case {
        int16_t from;
        char key;
        int16_t to;
    } cases[] = {{8998, 'x', 9000}, {9000, 'X', 9000}, {750, 'x', 753},
                 {2, 'z', 0},       {0, 'Z', 0},       {750, 'z', 747}};
    for (const auto& c : cases) {
        CrossState s = start();
        s.freq_period = c.from;
        // handle_key takes its key from the emulated keyboard, so the push must come first.
        pc::key_push(pc::key_word_for_char(char32_t(c.key)));
        EXPECT_EQ(handle_key(s), 0);
        EXPECT_EQ(s.freq_period, c.to) << c.key << " from " << c.from;
    }
}

}  // namespace
