// SPDX-License-Identifier: MIT
// fireworks through the real binary, headless: its messages, its palette,
// where the sparks fly, how Esc ends the pass and the delay keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::Rand;
using m13test::run_program;

namespace {

// Each row of cases pairs arguments with the counts line they must give. No arguments means 1 and
// 20. "  2x" counts as 2, so leading blanks and trailing letters do no harm, and "-0" counts as 0.
// 5 and 90 are the largest values here that run, and the next test starts one above each.
TEST(Fireworks, CountsLineAndFarewell) {
    struct Case {
        std::vector<std::string> args;
        std::string counts;
    } cases[] = {{{}, "Fireworks: 1 / Particles: 20"},
                 {{"3", "50"}, "Fireworks: 3 / Particles: 50"},
                 {{"5", "90"}, "Fireworks: 5 / Particles: 90"},
                 {{"  2x", "-0"}, "Fireworks: 2 / Particles: 0"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--input=p3 key Esc");
        auto run = run_program("fireworks", args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.counts), std::string::npos) << run.out;
        m13test::TextDump text;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
        // The text is 29 characters long, and the cut keeps the rest of the 80-column row out of
        // the comparison.
        EXPECT_EQ(text.row_text(1).substr(0, 29), "Thanks for using the program!");
        EXPECT_EQ(text.row_text(2).find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(text.col, 1);
        EXPECT_EQ(text.row, 3) << "the farewell line and the blank line";
        EXPECT_EQ(run.out.find("Error"), std::string::npos);
    }
}

TEST(Fireworks, TooManyObjectsEndWithErrorTwo) {
    // {"6"} leaves the particle count at its default and {"1", "91"} keeps the firework count low,
    // so each limit is broken on its own before both are broken together. No Esc is sent: the
    // program has to end by itself.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"6"}, {"1", "91"}, {"6", "100"}}) {
        auto run = run_program("fireworks", args);
        EXPECT_EQ(run.status, 2);
        m13test::TextDump text;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
        EXPECT_EQ(text.row_text(1).substr(0, 29), "Thanks for using the program!");
        EXPECT_EQ(text.row_text(2).substr(0, 18), "Error #2 occurred!");
        EXPECT_EQ(text.row_text(3).substr(0, 56),
                  "Too many particle or firework objects specified; reduce.");
        EXPECT_NE(run.out.find("Fireworks: "), std::string::npos);
        // The counts line comes before the farewell, so it is printed even when the counts are
        // refused.
        EXPECT_LT(run.out.find("Fireworks: "), run.out.find("Thanks"));
    }
}

TEST(Fireworks, PaletteBandsSparkleAndGreyEntrySeven) {
    auto run = run_program("fireworks", {"--snap=p1", "--input=p1 key Esc"});
    m13test::Snapshot s;
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p1.vga", s));
    Rand r;
    bool white[256] = {};
    // This replays the program's draws, so the order matters: i outside, the four bands inside.
    // The draws for i = 0 are not checked below but must still be taken, or every later one would
    // shift. A 2 needs a range of at least 3, so i = 60 is the last that can turn white.
    for (int i = 0; i <= 63; ++i)
        for (int b : {0, 64, 128, 192})
            if (r.R(63 - i) == 2) white[b + i] = true;
    int whites = 0;
    for (int i = 1; i <= 63; ++i) {
        // The brightness climbs from 32 at i = 1 to 63 at i = 63, the most a six-bit DAC channel
        // holds.
        int v = i / 2 + 32;
        const int band[4][3] = {{v, 0, 0}, {0, v, 0}, {0, 0, v}, {v, v, 0}};
        for (int b = 0; b < 4; ++b) {
            int e = b * 64 + i;
            // Entry 7 lies in the first band but is overwritten with grey after the ramps, so it
            // is checked on its own below.
            if (e == 7) continue;
            bool w = white[e];
            whites += w;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(s.dac[e][c], w ? 63 : band[b][c]) << "entry " << e;
            if (i > 60) {
                EXPECT_FALSE(w) << "entry " << e << " cannot sparkle";
            }
        }
    }
    EXPECT_GT(whites, 0) << "some entries sparkle";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.dac[7][c], 42) << "entry 7 is reset last";
}

TEST(Fireworks, SparksFlyInsideTheBurstSquare) {
    auto run = run_program("fireworks", {"1", "20", "--snap=p1,p6", "--input=p6 key Esc"});
    Rand r;
    // 256 draws with i / 4 give each range from 63 down to 0 four times, the same sequence as the
    // nested loops of the palette test. Only after them do the next three draws give the burst's
    // column, row and colour band.
    for (int i = 0; i < 256; ++i) r.R(63 - i / 4);  // the palette's sparkle draws
    int x0 = r.R(320), y0 = r.R(200), base = r.R(4) * 64;
    // With one firework every poll follows one step, so p1 shows one step and p6 six. At six steps
    // the bounds are 13 columns to either side, 31 rows up and 36 rows down.
    for (auto [name, steps] : {std::pair{"p1", 1}, std::pair{"p6", 6}}) {
        m13test::Snapshot s;
        ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-" + name + ".vga", s));
        int lit = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                int c = s.at(x, y);
                if (!c) continue;
                ++lit;
                // After n steps a spark has moved at most 2n sideways, and
                // between n*-5 and n*(-1) + gravity's pull vertically.
                EXPECT_LE(std::abs(x - x0), 2 * steps + 1) << name;
                EXPECT_GE(y, y0 - 5 * steps - 1) << name;
                EXPECT_LE(y, y0 + steps * steps) << name;
                EXPECT_GT(c, base) << "a spark's colour is in its band";
                EXPECT_LT(c, base + 64);
            }
        // The floor is well below the 20 sparks, since several can share a pixel.
        EXPECT_GT(lit, 5) << name;
    }
}

TEST(Fireworks, EscFinishesThePass) {
    // Esc is read after the first firework's step; the other two still take
    // theirs (polls 2 and 3), and no further pass begins (no poll 4).
    auto run = run_program("fireworks", {"3", "10", "--snap=p2,p3,p4", "--input=p1 key Esc"});
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(m13test::snap_time(run, "p2"), 0);
    EXPECT_GE(m13test::snap_time(run, "p3"), 0);
    // A negative time means the snapshot was never taken.
    EXPECT_LT(m13test::snap_time(run, "p4"), 0);
}

TEST(Fireworks, NoFireworksStillEndsOnEsc) {
    // Esc is timed by the clock here, not tied to a poll number as in the other tests.
    auto run = run_program("fireworks", {"0", "--input=t2000 key Esc", "--max-time=60000"});
    EXPECT_EQ(run.status, 0) << "keys are read with no fireworks";
    auto neg = run_program("fireworks", {"-3", "5", "--input=t1000 key Esc", "--max-time=60000"});
    EXPECT_EQ(neg.status, 0);
}

TEST(Fireworks, SpaceRestartsAtOnce) {
    auto run =
        run_program("fireworks", {"2", "30", "--snap=p3,p4", "--input=p3 key Space;p9 key Esc"});
    m13test::Snapshot before, after;
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p3.vga", before));
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p4.vga", after));
    // Space at poll 3 (after firework 0's second step) clears the screen and
    // bursts both anew; poll 4 follows firework 0's first new step only.
    int lit_after = 0;
    // Two fireworks of 30 sparks take turns, so a single step lights at most 30 pixels. Remains of
    // the old picture or a step of the second firework could push the count above that.
    for (int i = 0; i < 64000; ++i) lit_after += after.vram[i] != 0;
    EXPECT_GT(lit_after, 0);
    EXPECT_LE(lit_after, 30) << "only the first firework has drawn since the restart";
}

// The delay between steps is the time between two polls less the machine's
// own cost of a step, which does not depend on the delay.
double step_ms(const m13test::Run& run, int poll) {
    // Both polls must be in the run's --snap list, or the difference means nothing.
    return m13test::snap_time(run, "p" + std::to_string(poll + 1)) -
           m13test::snap_time(run, "p" + std::to_string(poll));
}

TEST(Fireworks, UpAndDownDelayStopAtTheirBounds) {
    // With 0 particles there is nothing to draw, so the step cost stays the same. No delay key is
    // pressed, and the checks below rest on the delay starting at 0.
    auto base = run_program("fireworks", {"1", "0", "--snap=p3,p4", "--input=p6 key Esc"});
    double cost = step_ms(base, 3);
    ASSERT_GT(cost, 0);

    // One press a poll: Up at polls 1 to 260, Down at 261 to 270. The bound is reached after 250
    // presses and the last ten must be lost. If they were counted past 250, ten Downs would lead
    // back to 250 instead of 240.
    std::string keys =
        m13test::key_presses(1, "Up", 260) + m13test::key_presses(261, "Down", 10) + "p300 key Esc";
    auto up = run_program("fireworks", {"1", "0", "--snap=p259,p260,p271,p272", "--input=" + keys});
    EXPECT_NEAR(step_ms(up, 259) - cost, 250, 0.5) << "Up stops at 250 ms";
    EXPECT_NEAR(step_ms(up, 271) - cost, 240, 0.5) << "ten Downs from the bound";

    auto down = run_program(
        "fireworks", {"1", "0", "--snap=p3,p4", "--input=p1 key Down;p2 key Down;p6 key Esc"});
    EXPECT_NEAR(step_ms(down, 3), cost, 0.5) << "Down stops at 0";
}

}  // namespace

namespace {

TEST(FireworksMachine, BadOptionStopsBeforeAnythingRuns) {
    for (const char* bad : {"--bogus", "--scale=0", "--input=p1 key Nope"}) {
        auto run = run_program("fireworks", {"3", bad});
        // Too many objects also end with 2, so the empty output is what shows that the option was
        // refused before the counts line.
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_TRUE(run.out.empty()) << "nothing ran: " << run.out;
        // The first newline must be the last character. An empty message would pass this too,
        // because both sides become npos; the search for the option's name rules that out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        // The name is the part before '='. Without one, find gives npos and substr keeps the whole
        // option.
        std::string name = std::string(bad).substr(0, std::string(bad).find('='));
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    }
}

TEST(FireworksMachine, NoDisplaySaysSoAndFails) {
    // The value is copied into a string because the pointer from getenv need not survive unsetenv.
    // It is put back right after the run, before any check, for the tests that follow in this
    // process.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    auto run = run_program("fireworks", {"--window"});
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

}  // namespace
