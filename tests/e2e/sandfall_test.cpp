// SPDX-License-Identifier: MIT
// sandfall through the real binary, headless: where the first grains start,
// a grain coming to rest on the floor and its successor, the colour cycle,
// the delay keys with their beeps, and the silent return to text mode.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::Rand;
using m13test::run_program;
using m13test::snapshot;
using m13test::Snapshot;
using m13test::tones;

namespace {

std::set<int> colours(const Snapshot& s) {
    std::set<int> out;
    for (uint8_t c : s.vram)
        if (c) out.insert(c);
    return out;
}

TEST(Sandfall, GreyRampAndTheFirstTenGrains) {
    // Poll i + 1 follows grain i's first update: it has moved by its start
    // speeds (plus gravity's 0.6) from x = 147 + 3i on row 0.
    std::string snaps = "--snap=p1";
    for (int p = 2; p <= 10; ++p) snaps += ",p" + std::to_string(p);
    auto run = run_program("sandfall", {snaps, "--input=p11 key Esc"});
    ASSERT_EQ(run.status, 0);
    Rand r;
    Snapshot previous;
    previous.vram.assign(64000, 0);
    int lifted = 0;
    for (int i = 0; i < 10; ++i) {
        int vx = r.R(11) - 6, vy = r.R(4);
        int x = 147 + 3 * i + vx;
        Snapshot s = snapshot(run, "p" + std::to_string(i + 1));
        if (previous.at(x, vy) != 0 && vy == 0) {
            // It landed on a grain drawn before it on row 0 and was lifted
            // to row -1, where nothing is drawn.
            ++lifted;
            EXPECT_EQ(s.vram, previous.vram) << "grain " << i << " is out of sight";
        } else {
            EXPECT_EQ(s.at(x, vy), 49 + i) << "grain " << i;
        }
        for (int c : colours(s)) {
            EXPECT_GE(c, 49) << "after grain " << i;
            EXPECT_LE(c, 49 + i) << "after grain " << i;
        }
        if (i == 0) {
            for (int e = 0; e < 64; ++e)
                for (int c = 0; c < 3; ++c) EXPECT_EQ(s.dac[e][c], e) << "grey ramp entry " << e;
        }
        previous = s;
    }
    EXPECT_EQ(lifted, 1) << "grain 3 lands on grain 2 at (157, 0)";
}

TEST(Sandfall, FirstGrainToRestStaysOnTheFloorAndGrey59Follows) {
    // A snapshot after every frame for the first five seconds; the first
    // grain comes to rest after almost three.
    const int frames = 130;
    std::string snaps = "--snap=p10";
    for (int f = 2; f <= frames; ++f) snaps += ",p" + std::to_string(f * 10);
    auto run = run_program("sandfall", {snaps, "--input=p1301 key Esc"});
    ASSERT_EQ(run.status, 0);

    int first = 0;
    Snapshot at;
    for (int f = 1; f <= frames && !first; ++f) {
        at = snapshot(run, "p" + std::to_string(f * 10));
        if (colours(at).count(59)) first = f;
    }
    ASSERT_GT(first, 0) << "no grain came to rest in " << frames << " frames";

    // The grain came to rest in the frame before: its pixel on the floor
    // stays as it is from then on, while the other nine fly on.
    Snapshot rest_frame = snapshot(run, "p" + std::to_string((first - 1) * 10));
    std::vector<int> resting;
    for (int x = 0; x < 320; ++x) {
        int c = rest_frame.at(x, 199);
        if (c < 49 || c > 58) continue;
        bool stays = true;
        for (int f = first; f <= frames; f += 7)
            stays = stays && snapshot(run, "p" + std::to_string(f * 10)).at(x, 199) == c;
        if (stays) resting.push_back(x);
    }
    ASSERT_EQ(resting.size(), 1u) << "one grain lies still on the floor";
    int c = rest_frame.at(resting[0], 199);
    // It fell there: two seconds earlier it was still in the air.
    Snapshot earlier = snapshot(run, "p" + std::to_string((first - 50) * 10));
    for (int x = 0; x < 320; ++x) EXPECT_NE(earlier.at(x, 199), c);
    EXPECT_EQ(colours(at).size(), 11u) << "ten grains in flight and one at rest";

    // Grey 59 starts on row 0 at a random column: the draws after the first
    // ten grains' are its vx, vy and x, and it has had one update.
    Rand r;
    for (int i = 0; i < 20; ++i) r.R(11);  // the first ten grains' vx and vy
    int vx = r.R(11) - 6, vy = r.R(4), x0 = r.R(319);
    int x = x0 + vx < 0 ? 0 : x0 + vx > 319 ? 319 : x0 + vx;
    EXPECT_EQ(at.at(x, vy), 59);
}

TEST(Sandfall, GreysCycleFrom63BackTo23) {
    auto run = run_program("sandfall", {"--snap=t30000", "--input=t30001 key Esc"});
    ASSERT_EQ(run.status, 0);
    std::set<int> seen = colours(snapshot(run, "t30000"));
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(*seen.begin(), 23) << "nothing darker than grey 23";
    EXPECT_LE(*seen.rbegin(), 63) << "no colour past the grey ramp";
    EXPECT_TRUE(seen.count(63));
    EXPECT_TRUE(seen.count(23)) << "after 63 comes 23";
    EXPECT_TRUE(seen.count(24));
}

TEST(Sandfall, DelayKeysBeepAtTheirLimits) {
    // Every key waiting after a grain's update is handled before the next,
    // so a key at each poll runs the delay up within the first update.
    std::vector<std::string> args;
    std::string chunk;
    for (int p = 1; p <= 10001; ++p) {
        chunk += "p" + std::to_string(p) + " key Up;";
        if (p % 2000 == 0) args.push_back("--input=" + chunk), chunk.clear();
    }
    chunk += "p10002 key Down;p10040 key Esc";
    args.push_back("--input=" + chunk);
    args.push_back("--snap=p10010,p10020,p10030");
    auto run = run_program("sandfall", args);
    ASSERT_EQ(run.status, 0) << run.err;
    auto t = tones(run);
    ASSERT_EQ(t.size(), 2u) << "Ups 10000 and 10001 found the delay at 9999";
    for (const auto& tone : t) {
        EXPECT_EQ(tone.hz, 1000);
        EXPECT_NEAR(tone.length_ms, 1.0, 0.01);
    }
    // One frame: ten updates and the delay, now 9998 ms.
    double frame = m13test::snap_time(run, "p10030") - m13test::snap_time(run, "p10020");
    double plain = m13test::snap_time(run, "p10020") - m13test::snap_time(run, "p10010");
    EXPECT_NEAR(frame, plain, 50.0) << "frames of the same delay";
    EXPECT_GT(frame, 9998.0);
    EXPECT_LT(frame, 9998.0 + 200.0);

    auto down = run_program("sandfall", {"--input=p1 key Down;p2 key Up;p3 key Down;p4 key Down;"
                                         "p5 key Left;p6 key x;p30 key Esc"});
    ASSERT_EQ(down.status, 0);
    auto d = tones(down);
    ASSERT_EQ(d.size(), 2u) << "Down at 0 beeps, Down from 1 does not";
    for (const auto& tone : d) {
        EXPECT_EQ(tone.hz, 100);
        EXPECT_NEAR(tone.length_ms, 1.0, 0.01);
    }
}

TEST(Sandfall, EscReturnsToTextModeSilently) {
    auto run = run_program("sandfall", {"--input=p25 key Esc"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
    m13test::TextDump text;
    ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(text.row_text(row).find_first_not_of(' '), std::string::npos) << row;
    EXPECT_FALSE(m13test::file_exists(run.dir + "/tones.txt"));
}
}  // namespace
