// SPDX-License-Identifier: MIT
// glowbugs through the real binary, headless, fed by --audio-in: its command
// line and usage text, the font error, the swarm that silence keeps still
// and a steady loud input drives down the screen, the calm word after a long
// silence, and what the keys show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/glow.h"
#include "tests/support/run.h"
#include "tests/support/wav.h"

using m13test::kPaletteDraws;
using m13test::Rand;
using m13test::run_program;
using m13test::Snapshot;

namespace {

constexpr int kFirefly = 64;
constexpr int kText = 70;
constexpr uint32_t kClock = 4242;  // --clock: the seed walk_palette takes

constexpr int kSwarmDraws = 18 * 2;

// The 18 points of one swarm around (cx, cy), as linear screen offsets; the
// ones off the frame are left out.
std::set<int> swarm_points(Rand& r, int cx, int cy) {
    std::set<int> points;
    for (int i = 0; i < 18; ++i) {
        int dx = r.R(10) - 5;
        int dy = r.R(10) - 5;
        int offset = ((cy + dy) % 200) * 320 + (cx + dx) % 320;
        if (offset >= 0 && offset < 64000) points.insert(offset);
    }
    return points;
}

// glowbugs hearing silence, its palette seeded from kClock.
m13test::Run run_silent(const std::string& snaps, const std::string& input) {
    return run_program("glowbugs", {"--audio-in=silence", "--clock=" + std::to_string(kClock),
                                    "--snap=" + snaps, "--input=" + input});
}

// The generator as the first swarm finds it: seeded from kClock, past the
// palette's draws.
Rand after_palette() {
    Rand r(kClock);
    r.skip(kPaletteDraws);
    return r;
}

std::set<int> pixels_of(const Snapshot& s, int colour) {
    std::set<int> found;
    for (int i = 0; i < 64000; ++i)
        if (s.vram[size_t(i)] == colour) found.insert(i);
    return found;
}

const std::vector<std::string> kUsage = {
    "GLOWBUGS",
    "  Creates dancing fireflies in time to music",
    "",
    "  Usage:",
    "    GLOWBUGS[.EXE] [sensitivity] [/?]",
    "",
    "  sensitivity  Changes how responsive the fireflies are to sound (1-15)",
    "  /?           Shows this help screen.",
    "",
    "  That's all the help you're getting.",
    "",
};

TEST(Glowbugs, HelpOptionsPrintTheUsageAndEndWithOne) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"/?"}, {"-?"}, {"/?x"}, {"5", "/?"}, {"/x", "-?", "3"}}) {
        auto run = m13test::expect_usage_page("glowbugs", args, kUsage);
        EXPECT_FALSE(m13test::file_exists(run.dir + "/snap-p1.vga"));
    }
}

// The sensitivity divides the sideways push: a steady 255 pushes the swarm by
// 127 / sensitivity on the first frame, while it sinks 31 rows.
TEST(Glowbugs, CommandLineSetsTheSensitivity) {
    std::string wav = m13test::constant_wav("glowbugs-wav", 255);
    struct Case {
        std::vector<std::string> args;
        int sensitivity;
    } cases[] = {{{}, 2},          {{"0"}, 2},        {{"16"}, 15},   {{"0", "7"}, 7},
                 {{"7", "9"}, 7},  {{"12a"}, 2},      {{"-"}, 2},     {{"/x"}, 2},
                 {{"1"}, 1},       {{"65537"}, 1},    {{"40000"}, 2}, {{"12a", "4"}, 4},
                 {{"-5", "6"}, 6}, {{"99999999"}, 2}, {{"65551"}, 15}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string a : {"--audio-in=" + wav, "--clock=" + std::to_string(kClock),
                              std::string("--snap=p1"), std::string("--input=p1 key Esc")})
            args.push_back(a);
        auto run = run_program("glowbugs", args);
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.status, 0) << label << run.err;
        Rand r = after_palette();
        auto expect = swarm_points(r, 159 + 127 / c.sensitivity, 131);
        EXPECT_EQ(pixels_of(m13test::snapshot(run, "p1"), kFirefly), expect) << label;
    }
}

// A steady level moves the swarm (s - 128) / 4 rows a frame, wrapping at the
// edges, and sideways by (s - 128) / 2 while the ring still holds the silence
// of the start (five frames). A frame whose centre lands on row 199 draws no
// swarm (and draws no random numbers for it).
TEST(Glowbugs, SteadyInputMovesTheSwarmAndWrapsIt) {
    struct Case {
        int level;
        std::pair<int, int> centres[8];
    } cases[] = {
        {255,
         {{222, 131}, {285, 162}, {0, 193}, {63, 0}, {126, 31}, {126, 62}, {126, 93}, {126, 124}}},
        {0,
         {{95, 68}, {31, 36}, {319, 4}, {255, 199}, {191, 167}, {191, 135}, {191, 103}, {191, 71}}},
    };
    for (const auto& c : cases) {
        std::string wav = m13test::constant_wav("glowbugs-wav", c.level);
        auto run =
            run_program("glowbugs", {"--audio-in=" + wav, "--clock=" + std::to_string(kClock),
                                     "--snap=p1,p2,p3,p4,p5,p6,p7,p8", "--input=p8 key Esc"});
        ASSERT_EQ(run.status, 0) << run.err;
        Rand r = after_palette();
        std::set<int> all;
        for (int f = 0; f < 8; ++f) {
            auto [cx, cy] = c.centres[f];
            std::set<int> points;
            if (cy != 199) points = swarm_points(r, cx, cy);
            all.insert(points.begin(), points.end());
            auto lit = pixels_of(m13test::snapshot(run, "p" + std::to_string(f + 1)), kFirefly);
            std::string at = "level " + std::to_string(c.level) + " frame " + std::to_string(f + 1);
            for (int p : points) EXPECT_TRUE(lit.count(p)) << at << " offset " << p;
            for (int p : lit) EXPECT_TRUE(all.count(p)) << at << " stray " << p;
        }
    }
}

TEST(Glowbugs, SilenceKeepsTheSwarmStillUntilACalmWordOnFrame30001) {
    auto run = run_silent("p1,p2,p30000,p30001", "p30001 key Esc");
    ASSERT_EQ(run.status, 0) << run.err;
    Rand r = after_palette();
    auto first = swarm_points(r, 159, 100);
    auto second = swarm_points(r, 159, 100);
    EXPECT_EQ(pixels_of(m13test::snapshot(run, "p1"), kFirefly), first);
    auto lit2 = pixels_of(m13test::snapshot(run, "p2"), kFirefly);
    for (int p : second) EXPECT_TRUE(lit2.count(p)) << "the swarm is drawn again in place";

    Snapshot before = m13test::snapshot(run, "p30000"), after = m13test::snapshot(run, "p30001");
    for (const Snapshot* s : {&before, &after})
        for (int p : pixels_of(*s, kFirefly)) {
            EXPECT_GE(p % 320, 154);
            EXPECT_LE(p % 320, 163);
            EXPECT_GE(p / 320, 95);
            EXPECT_LE(p / 320, 104);
        }
    EXPECT_TRUE(pixels_of(before, kText).empty()) << "no word before frame 30001";
    auto word = pixels_of(after, kText);
    ASSERT_FALSE(word.empty()) << "a calm word on frame 30001";
    r.skip((30001 - 2) * kSwarmDraws);
    r.R(6);  // which word
    int x = r.R(140) + 10, y = r.R(150) + 50;
    int left = 320, top = 200;
    for (int p : word) {
        left = std::min(left, p % 320);
        top = std::min(top, p / 320);
    }
    EXPECT_GE(left, x);
    EXPECT_LT(left, x + 16) << "the word starts at its pen";
    EXPECT_GE(top, y);
    EXPECT_LT(top, y + 16);
}

// Up and Down show the new value at the top left through the console, in the
// machine's 8 x 8 characters: four cells "S nn" in index 7 on 0.
struct Shown {
    uint8_t cells[4][8][8];
    bool operator==(const Shown& o) const { return std::memcmp(cells, o.cells, sizeof cells) == 0; }
    bool blank(int cell) const {
        for (auto& row : cells[cell])
            for (uint8_t v : row)
                if (v) return false;
        return true;
    }
};

TEST(Glowbugs, UpAndDownStayInOneToFifteenAndShowTheValue) {
    struct Case {
        std::string arg, key;
    } cases[] = {{"15", "Up"}, {"14", "Up"}, {"1", "Down"}, {"2", "Down"}, {"7", "Down"}};
    std::vector<Shown> shown;
    for (const auto& c : cases) {
        // The key is read on poll 3, in frame 3; poll 4 comes right after it in
        // the same frame, before the fade pass.
        auto run = run_program("glowbugs", {c.arg, "--audio-in=silence", "--snap=p3,p4",
                                            "--input=p3 key " + c.key + "; p4 key Esc"});
        ASSERT_EQ(run.status, 0) << run.err;
        Snapshot s3 = m13test::snapshot(run, "p3"), s = m13test::snapshot(run, "p4");
        Shown v{};
        for (int cell = 0; cell < 4; ++cell)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    uint8_t p = s.at(cell * 8 + x, y);
                    EXPECT_TRUE(p == 0 || p == 7) << c.arg << " " << c.key;
                    v.cells[cell][y][x] = p;
                }
        shown.push_back(v);
        // ...and in the font at (10, 100).
        int fresh = m13test::appeared(s3, s, kText, 10, 100, 80, 130).count;
        EXPECT_GT(fresh, 0) << c.arg << " " << c.key << ": the value in the font";
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) EXPECT_EQ(s3.at(x, y), 0) << "nothing shown before";
    }
    EXPECT_FALSE(shown[0].blank(0)) << "S";
    EXPECT_TRUE(shown[0].blank(1)) << "the blank after S";
    EXPECT_FALSE(shown[0].blank(3)) << "two digits";
    EXPECT_TRUE(shown[0] == shown[1]) << "Up at 15 shows 15, as Up from 14 does";
    EXPECT_TRUE(shown[2] == shown[3]) << "Down at 1 shows 1, as Down from 2 does";
    EXPECT_TRUE(shown[2].blank(3)) << "one digit";
    EXPECT_EQ(std::memcmp(shown[0].cells[2], shown[2].cells[2], 64), 0) << "15 begins with 1";
    EXPECT_NE(std::memcmp(shown[4].cells[2], shown[2].cells[2], 64), 0) << "6 is no 1";
}

// The arrows come as 0 and then the scan code; the typed letters "H" (72)
// and "P" (80) are other keys and change nothing.
TEST(Glowbugs, TypedLettersWithTheArrowsCodesAreNoArrows) {
    for (const char* letter : {"H", "P"}) {
        auto run =
            run_program("glowbugs", {"7", "--audio-in=silence", "--snap=p3,p4",
                                     std::string("--input=p3 text ") + letter + "; p4 key Esc"});
        ASSERT_EQ(run.status, 0) << run.err;
        Snapshot s3 = m13test::snapshot(run, "p3"), s = m13test::snapshot(run, "p4");
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) EXPECT_EQ(s.at(x, y), 0) << letter << ": nothing shown";
        int fresh = m13test::appeared(s3, s, kText, 10, 100, 80, 130).count;
        EXPECT_EQ(fresh, 0) << letter << ": no value drawn in the font";
    }
}

// Enter in frame 2, after the palette and two swarms.
TEST(Glowbugs, EnterWritesTheCreditLineAtItsRandomPlace) {
    m13test::expect_credit_line_on_enter("glowbugs", kClock, 2, kPaletteDraws + 2 * kSwarmDraws,
                                         kText);
}

TEST(Glowbugs, PaletteRampSeededFromTheClock) {
    auto palette = [](int clock) {
        auto run =
            run_program("glowbugs", {"--audio-in=silence", "--clock=" + std::to_string(clock),
                                     "--snap=p1", "--input=p1 key Esc"});
        EXPECT_EQ(run.status, 0);
        Snapshot s = m13test::snapshot(run, "p1");
        return std::vector<uint8_t>(&s.dac[0][0], &s.dac[0][0] + 768);
    };
    auto a = palette(1), b = palette(1), c = palette(2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 41) << "the background is the start colour";
}

// The ramp follows the generator draw by draw: entries 0..63 step red, green
// and blue in that order from the start colour, entries 64..255 take blue,
// then green, then red.
TEST(Glowbugs, PaletteRampFollowsTheDrawsInOrder) {
    auto run = run_silent("p1", "p1 key Esc");
    ASSERT_EQ(run.status, 0) << run.err;
    Snapshot s = m13test::snapshot(run, "p1");
    Rand r(kClock);
    int red = 0, green = 0, blue = 41;
    auto clamp = [](int v) { return v < 0 ? 0 : v > 63 ? 63 : v; };
    for (int i = 0; i < 256; ++i) {
        if (i >= 64) {
            blue = 59 + r.R(5);
            green = 59 + r.R(5);
            red = 59 + r.R(5);
        }
        EXPECT_EQ(s.dac[i][0], red) << "entry " << i;
        EXPECT_EQ(s.dac[i][1], green) << "entry " << i;
        EXPECT_EQ(s.dac[i][2], blue) << "entry " << i;
        if (i < 64) {
            red = clamp(red + r.R(5) - 1);
            green = clamp(green + r.R(5) - 1);
            blue = clamp(blue + r.R(5) - 1);
        }
    }
}

// The first frame's fade pass, seen on the screen: it touches rows 1, 3, ...
// and in them columns 1, 4, ..., where a pixel becomes the half of itself
// and the pixel below less two (0 below two) and row 199 is cleared; the
// rest of the screen stays as it was. Frame 2 then draws its swarm on top.
TEST(Glowbugs, FirstFadePassSeenOnScreen) {
    auto run = run_silent("p1,p2", "p2 key Esc");
    ASSERT_EQ(run.status, 0) << run.err;
    Rand r = after_palette();
    auto first = swarm_points(r, 159, 100);
    auto second = swarm_points(r, 159, 100);
    Snapshot before = m13test::snapshot(run, "p1"), after = m13test::snapshot(run, "p2");
    int wrong = 0, sparks_faded = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int want = m13test::faded(before, x, y, 2);
            if (second.count(y * 320 + x)) want = kFirefly;
            if (after.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << int(after.at(x, y))
                              << " instead of " << want;
            // A firefly over the background, touched: 64 becomes 30.
            if (first.count(y * 320 + x) && !second.count(y * 320 + x) && want != kFirefly &&
                before.at(x, y + 1) == 0 && y % 2 == 1 && x % 3 == 1) {
                EXPECT_EQ(after.at(x, y), 30) << "(" << x << ", " << y << ")";
                ++sparks_faded;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(sparks_faded, 0) << "no firefly of frame 1 sat on a touched pixel";
    EXPECT_GT(std::count(before.vram.begin(), before.vram.end(), uint8_t(kText)), 0)
        << "the greeting is on the screen to be faded";
}

TEST(Glowbugs, EscReturnsToTextModeWithStatusZero) {
    auto run = run_program("glowbugs", {"--audio-in=sine:440:100", "--input=p20 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::string text = m13test::read_file(run.dir + "/text.txt");
    EXPECT_EQ(text.find_first_not_of("\n "), std::string::npos) << "a clear text screen";
}

// Without the font file in the current directory or beside it the program
// says so and ends before it even reads its command line.
TEST(Glowbugs, MissingOrBadFontEndsWithTheErrorText) {
    m13test::expect_font_errors("glowbugs", "Sized font file\r\nrest\r\n",
                                "String: Sized font fileError loading Sized Font File!  "
                                "Error code: 5\nTerminating...\n\n");
}

}  // namespace
