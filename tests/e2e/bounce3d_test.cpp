// SPDX-License-Identifier: MIT
// bounce3d through the real binary, headless: the command line and its
// fallbacks, the first frame drawn exactly, the launch point and the height
// of an arc, the keys' limits and their beeps, Space keeping the settings,
// and Esc finishing the frame.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::run_program;
using m13test::snap_time;
using m13test::tones;

namespace {

// The unseeded generator the program draws from, with its draw of a
// velocity in -s..s.
struct Rand : m13test::Rand {
    float V(double s) {
        int32_t r = rand();
        return float((double(int32_t(double(r) * 200 * s / 32768)) - 100 * s) / 100);
    }
};

// The screen after the first frame: particles hang at random places at
// depth 150, take one step of gravity, and those that reach the floor are
// launched again (drawn below the screen's bottom edge).
std::vector<uint8_t> first_frame(int count, int launch_speed, double spread) {
    Rand r;
    struct P {
        float px, py, pz, vx, vy, vz;
    };
    std::vector<P> p(static_cast<size_t>(count));
    for (auto& q : p) {
        q.px = float(r.R(320) - 160);
        q.py = float(r.R(200) - 100);
        q.pz = 150;
        q.vx = r.V(spread);
        q.vy = 0;
        q.vz = r.V(spread);
    }
    std::vector<uint8_t> screen(64000, 0);
    auto plot = [&](const P& q, int colour) {
        float sx = q.px * 255 / q.pz, sy = q.py * 255 / q.pz;
        int x = int(sx) + 160, y = int(sy) + 100;
        if (x >= 0 && x <= 319 && y >= 0 && y <= 199) screen[size_t(y * 320 + x)] = uint8_t(colour);
    };
    for (auto& q : p) {
        plot(q, 0);
        q.vy += 0.6f;
        q.px += q.vx;
        q.py += q.vy;
        q.pz += q.vz;
        if (q.pz <= 0) q.pz = 1;
        if (q.pz >= 255) q.pz = 255;
        if (q.py >= 60) {
            q.py = 60;
            q.px = 0;
            q.pz = 150;
            q.vx = r.V(spread);
            int32_t k = int32_t(double(r.rand()) * (launch_speed / 15.0) / 32768);
            q.vy = float(-(launch_speed * 14 / 15.0 + k));
            q.vz = r.V(spread);
        }
        plot(q, 16 + int(q.pz / 16));
    }
    return screen;
}

TEST(Bounce3d, CommandLineAndItsFallbacksShowInTheFirstFrame) {
    struct Case {
        std::vector<std::string> args;
        int count, speed;
        double spread;
    } cases[] = {
        {{}, 40, 10, 2},
        {{"0", "0", "0"}, 40, 10, 2},
        {{"5000", "99", "9"}, 40, 10, 2},
        {{"-7", "-1", "-3"}, 40, 10, 2},
        {{"400", "20", "3"}, 400, 20, 3},
        {{"2000", "70", "5"}, 2000, 70, 5},
        {{"1", "1", "1"}, 1, 1, 1},
        {{"  300x", "+12", "4.9"}, 300, 12, 4},
        {{"65836", "word"}, 300, 10, 2},  // the low 16 bits; no digits give 0
        {{"100", "30", "2", "extra"}, 100, 30, 2},
    };
    for (const auto& c : cases) {
        std::string last = "p" + std::to_string(c.count);
        std::vector<std::string> args = c.args;
        args.push_back("--snap=" + last);
        args.push_back("--input=" + last + " key Esc");
        auto run = run_program("bounce3d", args);
        std::string name;
        for (const auto& a : c.args) name += "'" + a + "' ";
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_EQ(run.out, "") << "no message of any kind";
        m13test::Snapshot s;
        ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-" + last + ".vga", s)) << name;
        auto want = first_frame(c.count, c.speed, c.spread);
        int lit = 0, wrong = 0;
        for (int i = 0; i < 64000; ++i) {
            lit += want[size_t(i)] != 0;
            wrong += s.vram[size_t(i)] != want[size_t(i)];
        }
        EXPECT_EQ(wrong, 0) << name << "(" << lit << " particles on the screen)";
        if (c.count >= 40) {
            EXPECT_GT(lit, 5) << name;
        }
    }
}

TEST(Bounce3d, ParticleRisesFromTheBottomCentreToRow86) {
    // One particle, one poll a frame: it falls from where it hangs, is
    // launched from the floor below the screen's bottom edge, appears just
    // above the bottom centre and climbs to about row 86.
    std::string snaps = "--snap=";
    for (int p = 1; p <= 90; ++p) snaps += (p > 1 ? ",p" : "p") + std::to_string(p);
    auto run = run_program("bounce3d", {"1", "10", "1", snaps, "--input=p90 key Esc"});
    struct Dot {
        bool lit = false;
        int x = 0, y = 0, colour = 0;
    };
    std::vector<Dot> dots;
    for (int p = 1; p <= 90; ++p) {
        m13test::Snapshot s;
        ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p" + std::to_string(p) + ".vga", s));
        Dot d;
        int n = 0;
        for (int i = 0; i < 64000; ++i)
            if (s.vram[size_t(i)]) {
                ++n;
                d = {true, i % 320, i / 320, s.vram[size_t(i)]};
            }
        EXPECT_LE(n, 1) << "one particle erases its old pixel: poll " << p;
        dots.push_back(d);
    }
    int launches = 0;
    for (size_t f = 1; f + 31 < dots.size(); ++f) {
        if (dots[f - 1].lit || !dots[f].lit || dots[f].y < 180) continue;
        // The frame before, the particle stood at the launch point (160, 202).
        ++launches;
        EXPECT_NEAR(dots[f].x, 160, 2) << "frame " << f + 1;
        EXPECT_NEAR(dots[f].y, 187, 2) << "frame " << f + 1;
        int top = 200;
        for (size_t g = f; g < f + 28; ++g) {
            EXPECT_TRUE(dots[g].lit) << "the whole arc is on the screen: frame " << g + 1;
            if (dots[g].lit && dots[g].y < top) top = dots[g].y;
            EXPECT_GE(dots[g].colour, 16);
            EXPECT_LE(dots[g].colour, 31);
        }
        EXPECT_NEAR(top, 86, 2) << "68 units above the floor at depth about 150";
    }
    EXPECT_GE(launches, 1);
}

TEST(Bounce3d, KeysStopAtTheirLimitsWithABeep) {
    // One particle: one key poll a frame, so each key is read in its own
    // frame. Beeps are 1 ms at 1000 Hz (high) or 100 Hz (low).
    struct Case {
        const char* what;
        std::string input;
        int beeps, hz;
    } cases[] = {
        // gravity 0.6 in float steps of 0.1 reaches 4.9999976 after 44
        // presses; the 45th goes above 5.
        {"+ x50", "p1 text " + std::string(50, '+'), 6, 1000},
        {"- x10", "p1 text " + std::string(10, '-'), 4, 100},  // 0.6 .. 1.6e-8, then below 0
        {"] x205", "p1 text " + std::string(205, ']'), 5, 1000},
        {"[ x3", "p1 text [[[", 3, 100},
        {"Up x65", m13test::key_presses(1, "Up", 65), 5, 1000},     // 10 .. 70
        {"Down x12", m13test::key_presses(1, "Down", 12), 3, 100},  // 10 .. 1
        // spread 2 - 17 x 0.1 is just below 0.3: dropped to 0; at 0 each
        // further Left beeps again.
        {"Left x20", m13test::key_presses(1, "Left", 20), 4, 100},
        {"Right x33", m13test::key_presses(1, "Right", 33), 3, 1000},  // 2 .. 5
        {"other keys",
         "p1 text aZ?*0;" + m13test::key_presses(8, "F1", 1) + m13test::key_presses(9, "Tab", 1), 0,
         0},
    };
    for (const auto& c : cases) {
        auto run = run_program("bounce3d",
                               {"1", "--input=" + c.input + ";p300 key Esc", "--max-time=60000"});
        EXPECT_EQ(run.status, 0) << c.what;
        auto t = tones(run);
        EXPECT_EQ(int(t.size()), c.beeps) << c.what;
        for (const auto& tone : t) {
            EXPECT_EQ(tone.hz, c.hz) << c.what;
            EXPECT_NEAR(tone.length_ms, 1, 0.01) << c.what;
        }
    }
}

TEST(Bounce3d, FrameDelayKeysSetThePauseBetweenFrames) {
    auto frame_ms = [](const m13test::Run& run, int poll) {
        return snap_time(run, "p" + std::to_string(poll + 1)) -
               snap_time(run, "p" + std::to_string(poll));
    };
    // gravity 0 first, so the particle hangs and every frame costs the same.
    std::string still = "p1 text -------;";  // 0.6 down past 0
    auto base =
        run_program("bounce3d", {"1", "--input=" + still + "p400 key Esc", "--snap=p300,p301"});
    double cost = frame_ms(base, 300);
    struct Case {
        std::string keys;
        double delay;
    } cases[] = {{"]]]", 3}, {std::string(205, ']'), 200}, {"]]][[[[", 0}, {"]]]]][", 4}};
    for (const auto& c : cases) {
        auto run = run_program(
            "bounce3d",
            {"1", "--input=" + still + "p10 text " + c.keys + ";p400 key Esc", "--snap=p300,p301"});
        EXPECT_NEAR(frame_ms(run, 300) - cost, c.delay, 0.01) << c.keys;
    }
}

TEST(Bounce3d, SpaceRestartsAtOnceAndKeepsTheSettings) {
    // Every setting pushed one step past its limit (one beep each), then
    // Space, then one more step each: each beeps again only if the setting
    // is still at its limit.
    std::string input = "p1 text " + std::string(201, ']') + std::string(45, '+') + ";" +
                        m13test::key_presses(300, "Up", 61) +
                        m13test::key_presses(400, "Right", 31) + "p500 key Space;" +
                        "p501 text ]+;" + m13test::key_presses(510, "Up", 1) +
                        m13test::key_presses(511, "Right", 1) + "p520 key Esc";
    auto run = run_program("bounce3d", {"1", "--input=" + input});
    auto t = tones(run);
    EXPECT_EQ(t.size(), 8u);
    for (const auto& tone : t) EXPECT_EQ(tone.hz, 1000);

    // Space in the middle of a frame: the screen is cleared and the scene
    // starts over with the first particle.
    auto clear = run_program(
        "bounce3d", {"400", "--input=p1000 key Space; p1010 key Esc", "--snap=p1000,p1001"});
    m13test::Snapshot before, after;
    ASSERT_TRUE(m13test::load_snapshot(clear.dir + "/snap-p1000.vga", before));
    ASSERT_TRUE(m13test::load_snapshot(clear.dir + "/snap-p1001.vga", after));
    int lit_before = 0, lit_after = 0;
    for (int i = 0; i < 64000; ++i) {
        lit_before += before.vram[size_t(i)] != 0;
        lit_after += after.vram[size_t(i)] != 0;
    }
    EXPECT_GT(lit_before, 100);
    EXPECT_LE(lit_after, 1) << "only the first particle of the new scene is drawn";
}

TEST(Bounce3d, EscFinishesTheFrameThenReturnsToTextMode) {
    auto run = run_program("bounce3d", {"--input=p5 key Esc", "--snap=p40,p41"});
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(snap_time(run, "p40"), 0) << "the other particles of the frame still move";
    EXPECT_LT(snap_time(run, "p41"), 0) << "no further frame";
    m13test::TextDump text;
    ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
    EXPECT_EQ(text.row_text(1).find_first_not_of(' '), std::string::npos) << "a blank text screen";
}

}  // namespace
