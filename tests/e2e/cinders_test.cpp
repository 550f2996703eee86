// SPDX-License-Identifier: MIT
// cinders through the real binary, headless, fed by --audio-in: its command
// line and usage text, the font error, the trace of 317 samples and how the
// loudness and the sensitivity make it bounce between its bounds, the calm
// words of a long silence, and the keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

constexpr int kTrace = 64;
constexpr int kText = 70;
constexpr int kEdge = 10;
constexpr int kNone = -1;
constexpr uint32_t kClock = 777;

std::string audio_in(int level) {
    return level == 128 ? std::string("--audio-in=silence")
                        : "--audio-in=" + m13test::constant_wav("cinders-wav", level);
}

// A constant input draws a flat trace: row `row` lit in columns 1..317 and
// nowhere else in that row.
void expect_trace_row(const Snapshot& s, int row, const std::string& label) {
    int lit = 0;
    for (int x = 1; x <= 317; ++x) lit += s.at(x, row) == kTrace;
    EXPECT_EQ(lit, 317) << label << ": trace on row " << row;
    for (int x : {0, 318, 319}) EXPECT_NE(s.at(x, row), kTrace) << label << " column " << x;
}

const std::vector<std::string> kUsage = {
    "CINDERS",
    "  Creates dancing flames in time to music",
    "",
    "  Usage:",
    "    CINDERS[.EXE] [sensitivity] [/?]",
    "",
    "  sensitivity  Changes how responsive the flame y-speed is to",
    "               sound (1-15, or 0 for no movement)",
    "  /?           Shows this help screen.",
    "",
    "  That's all the help you're getting.",
    "",
};

TEST(Cinders, HelpOptionsPrintTheUsageAndEndWithOne) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"/?"}, {"-?"}, {"/?x"}, {"10", "-?"}})
        m13test::expect_usage_page("cinders", args, kUsage);
}

// The trace of a constant level is a flat line at level + offset; the
// offset moves by sum / (20 - sensitivity) + 1 a frame, where the sum adds
// |level - 128| / 10 over 317 samples, and turns at -100 and 40. Rows of
// frames 1..4; kNone where the line falls outside rows 0..198.
TEST(Cinders, LoudnessAndSensitivitySetTheBounce) {
    struct Case {
        int level;
        std::vector<std::string> args;
        int rows[4];
    } cases[] = {
        {138, {}, {138, 170, 178, 146}},  // sum 317, sensitivity 10: 32 rows a frame
        {138, {"0"}, {138, 170, 178, 146}},
        {138, {"12a"}, {138, 170, 178, 146}},
        {138, {"/x", "-"}, {138, 170, 178, 146}},
        {138, {"16"}, {138, 178, 114, 50}},       // 15: 64 rows, turning at 40
        {138, {"40000"}, {138, 155, 172, 178}},   // negative: 1, 17 rows
        {138, {"0", "7"}, {138, 163, 178, 153}},  // 7: 25 rows
        {138, {"7", "9"}, {138, 163, 178, 153}},
        {128, {}, {128, 129, 130, 131}},        // silence still moves one row
        {255, {}, {kNone, kNone, 155, kNone}},  // 381 rows: from bound to bound
        {0, {}, {0, 40, kNone, 40}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(audio_in(c.level));
        args.push_back("--snap=p1,p2,p3,p4");
        args.push_back("--input=p4 key Esc");
        auto run = run_program("cinders", args);
        std::string label = "level " + std::to_string(c.level) + " args";
        for (const auto& a : c.args) label += " " + a;
        ASSERT_EQ(run.status, 0) << label << run.err;
        int previous = 0;
        for (int f = 0; f < 4; ++f) {
            Snapshot s = m13test::snapshot(run, "p" + std::to_string(f + 1));
            std::string at = label + ", frame " + std::to_string(f + 1);
            if (c.rows[f] == kNone) {
                EXPECT_LE(m13test::count_colour(s, kTrace), previous) << at << ": nothing drawn";
            } else {
                expect_trace_row(s, c.rows[f], at);
            }
            previous = m13test::count_colour(s, kTrace);
        }
    }
}

TEST(Cinders, SilenceBouncesOneRowAFrameAndBringsCalmWordsEvery95Frames) {
    auto run = run_program("cinders", {"--audio-in=silence", "--clock=" + std::to_string(kClock),
                                       "--snap=p1,p41,p42,p43,p94,p95,p182,p183,p184,p189,p190",
                                       "--input=p190 key Esc"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (auto [when, row] : {std::pair{"p1", 128},
                             {"p41", 168},
                             {"p42", 168},
                             {"p43", 167},
                             {"p182", 28},
                             {"p183", 28},
                             {"p184", 29}})
        expect_trace_row(m13test::snapshot(run, when), row, when);

    Rand r(kClock);
    r.skip(kPaletteDraws);
    for (auto [quiet, word] : {std::pair{"p94", "p95"}, {"p189", "p190"}}) {
        EXPECT_EQ(m13test::count_colour(m13test::snapshot(run, quiet), kText), 0) << quiet;
        Snapshot s = m13test::snapshot(run, word);
        r.R(6);
        int x = r.R(140) + 10, y = r.R(150) + 50;
        int left = 320, top = 200, edge = 0;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 320; ++px) {
                if (s.at(px, py) == kText) {
                    left = std::min(left, px);
                    top = std::min(top, py);
                }
                if (s.at(px, py) == kEdge && px < 319 && py > 0 && s.at(px + 1, py - 1) == kText)
                    ++edge;
            }
        ASSERT_LT(left, 320) << word << ": a calm word at the end of the frame";
        EXPECT_GE(left, x + 1) << word;
        EXPECT_LT(left, x + 17) << word;
        EXPECT_GE(top, y - 1) << word;
        EXPECT_LT(top, y + 15) << word;
        EXPECT_GT(edge, 0) << word << ": an edge in colour 10 at the lower left";
    }
}

// Keys change the sensitivity within 0..15 and show it in the font; the
// bounce of a constant level shows which value is in force. A key adds a
// poll to its frame, so frame n's row is read at the poll given. The new
// step takes effect one frame after the key: the step is worked out before
// the keys are read.
TEST(Cinders, UpAndDownStayInZeroToFifteen) {
    struct Case {
        int level;
        std::string arg, input;
        std::vector<std::pair<std::string, int>> rows;
        std::vector<int> key_polls;
    } cases[] = {
        // Down from 1 gives 0 (sum 634 / 20 + 1 = 32 rows a frame from frame
        // 3 on), a further Down stays 0 (-1 would give 31 rows on frame 5).
        {148,
         "1",
         "p2 key Down; p4 key Down; p7 key Esc",
         {{"p1", 148}, {"p2", 182}, {"p4", 188}, {"p6", 156}, {"p7", 124}},
         {2, 4}},
        // Up at 15 stays 15: 64 rows a frame (16 would give 80 on frame 4).
        {138,
         "15",
         "p2 key Up; p6 key Esc",
         {{"p1", 138}, {"p2", 178}, {"p4", 114}, {"p5", 50}, {"p6", 38}},
         {2}},
        // Typed "H" (72) is no Up: 10 stays in force (12 would turn the
        // trace back by 40 rows on frame 4, to row 128). Both letters are
        // read in frame 2, so frame 3 begins at poll 5.
        {138,
         "10",
         "p2 text HH; p6 key Esc",
         {{"p1", 138}, {"p2", 170}, {"p5", 178}, {"p6", 146}},
         {}},
        // At 0 a silent input still moves one row a frame.
        {128,
         "1",
         "p2 key Down; p4 key Down; p6 key Esc",
         {{"p1", 128}, {"p2", 129}, {"p4", 130}, {"p6", 131}},
         {2, 4}},
    };
    for (const auto& c : cases) {
        std::string snaps = "--snap=p1,p2,p3,p4,p5,p6,p7";
        auto run = run_program("cinders", {c.arg, audio_in(c.level), snaps, "--input=" + c.input});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [when, row] : c.rows)
            expect_trace_row(m13test::snapshot(run, when), row, c.input + " at " + when);
        for (int k : c.key_polls) {
            // The new value in the font at (10, 100), drawn before the poll after
            // the key.
            Snapshot before = m13test::snapshot(run, "p" + std::to_string(k));
            Snapshot after = m13test::snapshot(run, "p" + std::to_string(k + 1));
            int fresh = m13test::appeared(before, after, kText, 10, 100, 200, 130).count;
            EXPECT_GT(fresh, 0) << c.input << ": key at p" << k << " shows the value";
        }
    }
}

// The first frame's fade pass with cinders' darkening of five, seen on the
// screen: rows 1, 3, ... and in them columns 1, 4, ... take the half of
// themselves and the pixel below less five (0 below five); the rest stays.
// Frame 2 then draws its trace one row lower.
TEST(Cinders, FirstFadePassDarkensByFive) {
    auto run = run_program("cinders", {"--audio-in=silence", "--snap=p1,p2", "--input=p2 key Esc"});
    ASSERT_EQ(run.status, 0) << run.err;
    Snapshot before = m13test::snapshot(run, "p1"), after = m13test::snapshot(run, "p2");
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int want = m13test::faded(before, x, y, 5);
            if (y == 129 && x >= 1 && x <= 317) want = kTrace;
            if (after.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << int(after.at(x, y))
                              << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
    // The trace of frame 1 lies on row 128, which this pass leaves alone; the
    // row above it takes half of it: (0 + 64) / 2 - 5.
    for (int x = 1; x <= 317; x += 3) {
        EXPECT_EQ(after.at(x, 128), kTrace) << x;
        EXPECT_EQ(after.at(x, 127), 27) << x;
    }
}

// Enter in frame 1, after the palette: the trace draws no random numbers.
TEST(Cinders, EnterWritesTheCreditLineAtItsRandomPlace) {
    m13test::expect_credit_line_on_enter("cinders", kClock, 1, kPaletteDraws, kText);
}

TEST(Cinders, PaletteClimbsFromBlack) {
    auto run =
        run_program("cinders", {"--audio-in=sine:440:60", "--snap=p1", "--input=p3 key Esc"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    Snapshot s = m13test::snapshot(run, "p1");
    EXPECT_EQ(s.dac[0][0] + s.dac[0][1] + s.dac[0][2], 0) << "the ramp starts at black";
    for (int i = 64; i < 256; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_GE(s.dac[i][k], 59) << "entry " << i;
    std::string text = m13test::read_file(run.dir + "/text.txt");
    EXPECT_EQ(text.find_first_not_of("\n "), std::string::npos) << "a clear text screen";
}

TEST(Cinders, MissingOrBadFontEndsWithTheErrorText) {
    m13test::expect_font_errors(
        "cinders", "Sized\r\n",
        "String: Sized\nError loading Sized Font File!  Error code: 5\nTerminating...\n\n");
}

}  // namespace
