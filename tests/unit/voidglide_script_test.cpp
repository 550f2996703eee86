// SPDX-License-Identifier: MIT
// The flight script's steps on small scripts of our own: multipliers, the
// counted wait, the at sign, the terminator, and the timer that steps it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "voidglide/voidglide.h"

namespace {

std::string velocities(const FlightState& s) {
    return std::to_string(s.vel_x) + "," + std::to_string(s.vel_y) + "," + std::to_string(s.vel_z);
}

FlightState still(const char* script) {
    FlightState s;
    start_flight(s, script);
    s.vel_z = 0;
    return s;
}

TEST(VoidglideScript, StepsOnSmallScripts) {
    struct Case {
        const char* script;
        std::vector<std::string> after_each_step;
    } cases[] = {
        // A digit multiplies the letter after it in the same step; the
        // terminator takes a step of its own, then the script starts over.
        {"3fw", {"0,0,3", "0,0,3", "0,0,3", "0,0,6"}},
        {"5r5l3u3d", {"-5,0,0", "0,0,0", "0,3,0", "0,0,0"}},
        // 4w: the next two steps do nothing and skip two characters.
        {"l4wllll", {"1,0,0", "1,0,0", "1,0,0", "1,0,0", "2,0,0", "3,0,0", "3,0,0"}},
        // 3w skips one; 2w and a bare w are no pause at all.
        {"l3wll", {"1,0,0", "1,0,0", "1,0,0", "2,0,0", "2,0,0", "3,0,0"}},
        {"l2wl", {"1,0,0", "1,0,0", "2,0,0", "2,0,0", "3,0,0"}},
        // A digit at the end is followed by the terminator: nothing happens.
        {"l9", {"1,0,0", "1,0,0", "2,0,0"}},
        // 0 is no multiplier and no command.
        {"0f", {"0,0,0", "0,0,1"}},
        {"lluf@b", {"1,0,0", "2,0,0", "2,1,0", "2,1,1", "0,0,0", "0,0,-1"}},
        {"llxuuyffz",
         {"1,0,0", "2,0,0", "0,0,0", "0,1,0", "0,2,0", "0,0,0", "0,0,1", "0,0,2", "0,0,0"}},
        {"lq?R", {"1,0,0", "1,0,0", "1,0,0", "1,0,0", "1,0,0", "2,0,0"}},
    };
    for (const auto& c : cases) {
        FlightState s = still(c.script);
        std::vector<std::string> trace;
        for (size_t i = 0; i < c.after_each_step.size(); ++i) {
            script_step(s);
            trace.push_back(velocities(s));
        }
        EXPECT_EQ(trace, c.after_each_step) << c.script;
    }
}

TEST(VoidglideScript, BuiltInPassTakes105StepsAndEndsWhereItStarted) {
    FlightState s = still(flight_script);
    EXPECT_EQ(s.script_len, 104);
    int largest = 0;
    for (int i = 0; i < 105; ++i) {
        script_step(s);
        largest = std::max({largest, std::abs(s.vel_x), std::abs(s.vel_z)});
    }
    EXPECT_EQ(velocities(s), "0,0,0");
    EXPECT_EQ(largest, 4);
    script_step(s);
    EXPECT_EQ(velocities(s), "-1,0,0") << "the 106th step starts the next pass with r";
}

TEST(VoidglideScript, TimerStepsEvery26FramesOnlyWhenOn) {
    FlightState s = still("l4wlll");
    s.script_on = 1;
    for (int frame = 1; frame <= 25; ++frame) script_tick(s);
    EXPECT_EQ(s.vel_x, 0);
    script_tick(s);
    EXPECT_EQ(s.vel_x, 1) << "frame 26 runs the first command";
    for (int frame = 1; frame <= 26; ++frame) script_tick(s);  // 4w: wait pending

    // Off: the timer runs on, the position and the pending wait are kept.
    s.script_on = 0;
    FlightState off = s;
    for (int frame = 0; frame < 26 * 7; ++frame) script_tick(s);
    EXPECT_EQ(s.script_pos, off.script_pos);
    EXPECT_EQ(s.wait_count, off.wait_count);
    EXPECT_EQ(s.step_count, off.step_count);

    s.script_on = 1;
    int frames = 0;
    while (s.vel_x == 1 && frames < 26 * 10) script_tick(s), ++frames;
    EXPECT_EQ(frames, 26 * 3) << "two waiting steps, then the l after the skipped two";
    EXPECT_EQ(s.vel_x, 2);
}

TEST(VoidglideScript, LongScriptIsCutToTheWorkingString) {
    std::string text(400, 'l');
    FlightState s = still(text.c_str());
    EXPECT_EQ(s.script_len, SCRIPT_CAPACITY - 1);
}

}  // namespace
