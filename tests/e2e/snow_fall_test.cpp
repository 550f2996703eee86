// SPDX-License-Identifier: MIT
// How the snow falls, through the real binary headless: one flake's fall,
// rest and melt on the bottom row, the wind and the delay with their limits,
// snow piling on a shelf, and how warmth keeps it from piling.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::Rand;
using m13test::run_program;
using m13test::snapshot;

namespace {

// The first flake the program scatters over an empty screen for a seed.
struct FirstFlake {
    uint32_t seed;
    int x, y, sway_timer, shade;
};
FirstFlake first_flake(uint32_t seed) {
    Rand r(seed);
    FirstFlake f{seed, 0, 0, 0, 0};
    f.x = r.R(319);
    f.y = r.R(199);
    r.R(5);  // life
    r.R(6);  // sway index
    f.sway_timer = r.R(4);
    f.shade = 63 - r.R(4);
    return f;
}

// A new sway value is taken every fifth falling frame, the first in frame
// 5 - sway_timer, and used up within the next four frames. The first frame
// from `near` on in which the last value is used up and the next not yet
// taken: between two such frames 35 apart the sway has moved the flake by
// one whole period of the table.
int sway_settled(const FirstFlake& f, int near) {
    int t = near;
    while (((t - (5 - f.sway_timer)) % 5 + 5) % 5 != 4) ++t;
    return t;
}

// A seed whose lone flake starts near the top, in the given columns.
FirstFlake flake_starting(int max_y, int min_x, int max_x) {
    for (uint32_t seed = 1;; ++seed) {
        FirstFlake f = first_flake(seed);
        if (f.y <= max_y && f.x >= min_x && f.x <= max_x) return f;
    }
}

struct Lit {
    int x = -1, y = -1, colour = 0, count = 0;
};
// The lit pixels of a screen with one flake on it.
Lit lone_pixel(const m13test::Snapshot& s) {
    Lit l;
    for (int i = 0; i < 64000; ++i)
        if (s.vram[i]) {
            ++l.count;
            l.x = i % 320;
            l.y = i / 320;
            l.colour = s.vram[i];
        }
    return l;
}

std::string snaps(const std::vector<int>& polls) {
    std::string s = "--snap=";
    for (int p : polls) s += "p" + std::to_string(p) + ",";
    s.pop_back();
    return s;
}

TEST(SnowFall, LoneFlakeRestsOnTheBottomRowThenMelts) {
    FirstFlake f = flake_starting(20, 0, 318);
    // Falling one row a frame, it reaches row 199 in frame 199 - y and rests
    // from the next frame on, for its life of 100..104 frames.
    int landed = 199 - f.y;
    int rest1 = landed + 5, rest2 = landed + 90, gone = landed + 120;
    auto run = run_program("snow", {"1", "0", "--clock=" + std::to_string(f.seed),
                                    snaps({1, landed, rest1, rest2, gone}),
                                    "--input=p" + std::to_string(gone) + " key Esc"});
    ASSERT_EQ(run.status, 0) << run.err;

    Lit start = lone_pixel(snapshot(run, "p1"));
    EXPECT_EQ(start.count, 1);
    EXPECT_EQ(start.y, f.y + 1);
    EXPECT_EQ(start.colour, f.shade) << "falling flakes are drawn in their shade";

    Lit falling = lone_pixel(snapshot(run, "p" + std::to_string(landed)));
    EXPECT_EQ(falling.y, 199);
    EXPECT_EQ(falling.colour, f.shade);

    Lit a = lone_pixel(snapshot(run, "p" + std::to_string(rest1)));
    Lit b = lone_pixel(snapshot(run, "p" + std::to_string(rest2)));
    for (const Lit& l : {a, b}) {
        EXPECT_EQ(l.count, 1);
        EXPECT_EQ(l.y, 199);
        EXPECT_EQ(l.x, falling.x) << "no slides on the bottom row";
        EXPECT_EQ(l.colour, f.shade + 64) << "resting flakes use the resting greys";
    }

    // Melted: the bottom row is empty, and the record fell anew from the top.
    Lit after = lone_pixel(snapshot(run, "p" + std::to_string(gone)));
    EXPECT_EQ(after.count, 1);
    EXPECT_LT(after.y, 60);
    EXPECT_GE(after.colour, 58);
    EXPECT_LE(after.colour, 63);
}

// Sideways travel of the lone flake between two snapshots, across the wrap.
int drift(const m13test::Run& run, int from, int to) {
    Lit a = lone_pixel(snapshot(run, "p" + std::to_string(from)));
    Lit b = lone_pixel(snapshot(run, "p" + std::to_string(to)));
    EXPECT_EQ(b.y - a.y, to - from) << "still falling a row a frame";
    int dx = b.x - a.x;
    if (dx > 160) dx -= 320;
    if (dx < -160) dx += 320;
    return dx;
}

TEST(SnowFall, WindPushesTwoPixelsAFrameAtMost) {
    FirstFlake f = flake_starting(30, 120, 160);
    // The sway nets to nothing over its 35-frame period, so over 35 frames
    // the flake moves exactly 35 times the wind.
    int a = sway_settled(f, 10), b = sway_settled(f, 50);
    auto calm = run_program("snow", {"1", "0", "--clock=" + std::to_string(f.seed),
                                     snaps({a, a + 35}), "--input=p100 key Esc"});
    EXPECT_EQ(drift(calm, a, a + 35), 0);

    // Five Rights reach the limit 2 (from frame 6 on); nine Lefts from poll
    // 46 reach -2 at poll 49.
    std::string keys =
        m13test::key_presses(1, "Right", 5) + m13test::key_presses(46, "Left", 9) + "p100 key Esc";
    auto windy = run_program("snow", {"1", "0", "--clock=" + std::to_string(f.seed),
                                      snaps({a, a + 35, b, b + 35}), "--input=" + keys});
    EXPECT_EQ(drift(windy, a, a + 35), 70);
    EXPECT_EQ(drift(windy, b, b + 35), -70);
}

// The delay of a frame: the time between two polls less the frame's work,
// which one flake keeps far below a millisecond.
double frame_ms(const m13test::Run& run, int poll) {
    return m13test::snap_time(run, "p" + std::to_string(poll + 1)) -
           m13test::snap_time(run, "p" + std::to_string(poll));
}

TEST(SnowFall, PlusAndMinusDelayStopAtTheirLimits) {
    auto base = run_program("snow", {"1", "0", snaps({5, 6}), "--input=p7 key Esc"});
    EXPECT_NEAR(frame_ms(base, 5), 20, 0.5) << "20 ms at the start";

    std::string keys =
        m13test::key_presses(1, "-", 25) + m13test::key_presses(40, "+", 110) + "p160 key Esc";
    auto run = run_program("snow", {"1", "0", snaps({30, 31, 155, 156}), "--input=" + keys});
    EXPECT_NEAR(frame_ms(run, 30), 0, 0.5) << "- stops at 0";
    EXPECT_NEAR(frame_ms(run, 155), 100, 0.5) << "+ stops at 100";
}

// Snow colours: falling 1..63 (58..63 unless darkened), resting 65..127.
bool is_resting(uint8_t p) {
    return p > 64 && p < 128;
}

TEST(SnowFall, SnowPilesOnTheShelfAndNeverFallsThrough) {
    auto run = run_program("snow", {"2500", "1", snaps({1, 700}), "--input=p700 key Esc"});
    auto start = snapshot(run, "p1"), later = snapshot(run, "p700");

    int shelf_before = 0, shelf_after = 0;
    for (int i = 0; i < 64000; ++i) {
        if (start.vram[i] < 128) continue;
        ++shelf_before;
        shelf_after += later.vram[i] == start.vram[i];
    }
    EXPECT_EQ(shelf_before, 119 + 117 + 113 + 105 + 89);
    EXPECT_EQ(shelf_after, shelf_before) << "the shelf is untouched";

    // The shelf's top carries snow along its whole width ...
    int covered = 0;
    for (int x = 100; x <= 218; ++x) covered += is_resting(later.at(x, 99));
    EXPECT_GE(covered, 110);
    // ... and the pile above it has grown several rows high.
    int above = 0;
    for (int y = 90; y < 99; ++y)
        for (int x = 130; x <= 190; ++x) above += is_resting(later.at(x, y));
    EXPECT_GE(above, 9 * 61 / 2);
    // Right under the shelf's middle no snow ever arrives: the sway moves a
    // flake only a few pixels and there is no wind.
    for (int y = 105; y < 150; ++y)
        for (int x = 140; x <= 178; ++x)
            ASSERT_EQ(later.at(x, y), 0) << "(" << x << ", " << y << ")";
}

TEST(SnowFall, RandomWindsCarrySnowUnderTheShelf) {
    // Without wind the sway keeps snow from ever reaching the floor under
    // the shelf's middle; only flakes scattered there at the start land on
    // it. With random winds on the wind wanders by itself and drives snow in
    // at a slant; a second W stops it again.
    struct Case {
        const char* keys;
        bool windy;
    } cases[] = {{"p1 key W;", true}, {"p1 key W;p2 key w;", false}, {"", false}};
    for (uint32_t seed : {1u, 99u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " seed " + std::to_string(seed));
            auto run =
                run_program("snow", {"300", "1", "--clock=" + std::to_string(seed), snaps({3000}),
                                     std::string("--input=") + c.keys + "p3001 key Esc"});
            auto s = snapshot(run, "p3000");
            int under = 0, in_the_air = 0;
            for (int y = 105; y < 200; ++y)
                for (int x = 140; x <= 178; ++x) {
                    under += s.at(x, y) != 0;
                    in_the_air += y < 190 && s.at(x, y) != 0;
                }
            if (c.windy) {
                EXPECT_GT(under, 200);
            } else {
                EXPECT_EQ(in_the_air, 0);
                EXPECT_LT(under, 40);
            }
        }
    }
}

int resting_on_floor(const m13test::Snapshot& s) {
    int n = 0;
    for (int y = 180; y < 200; ++y)
        for (int x = 0; x < 320; ++x) n += is_resting(s.at(x, y));
    return n;
}

TEST(SnowFall, WarmthMeltsSnowColdPilesIt) {
    // Forty ] presses take the temperature to its warmest, -3; Space then
    // scatters flakes that carry that short life.
    std::string warm_keys = m13test::key_presses(1, "]", 40) + "p41 key Space;p400 key Esc";
    auto warm = run_program("snow", {"1000", "0", snaps({400}), "--input=" + warm_keys});
    std::string cold_keys = m13test::key_presses(1, "[", 40) + "p41 key Space;p400 key Esc";
    auto cold = run_program("snow", {"1000", "0", snaps({400}), "--input=" + cold_keys});
    int w = resting_on_floor(snapshot(warm, "p400"));
    int c = resting_on_floor(snapshot(cold, "p400"));
    EXPECT_GT(c, 1000) << "cold snow freezes into piles";
    EXPECT_LT(w * 8, c) << "warm snow mostly melts as it lands";
}

}  // namespace
