// SPDX-License-Identifier: MIT
// puddle through the real binary, headless: its command line and usage text,
// the pool it forms, the molecules' fall and shade, the keys, the delay
// limits with their beeps, and the closing fade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::run_program;
using m13test::snapshot;
using m13test::Snapshot;
using m13test::tones;

namespace {

constexpr double kRetraceMs = 1000.0 / 70.0;

const char* const kUsage =
    "PUDDLE\n"
    "  Liquid simulator\n"
    "\n"
    "  Usage:\n"
    "    PUDDLE[.EXE] [# points] [/S] [/?]\n"
    "\n"
    "  points  Number of liquid \"molecules\" to be used\n"
    "  /S      Turns on screen-saving mode (amazing acrobatic liquid!)\n"
    "  /?      Shows this help screen.\n"
    "\n";

struct Pixel {
    int x, y, c;
};
std::vector<Pixel> lit(const Snapshot& s) {
    std::vector<Pixel> out;
    if (s.vram.size() != 64000) return out;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (s.at(x, y)) out.push_back({x, y, s.at(x, y)});
    return out;
}
int count_where(const std::vector<Pixel>& px, auto pred) {
    return int(std::count_if(px.begin(), px.end(), pred));
}

// Molecules well above the surface a settled pool of this many would have.
int airborne(const Snapshot& s, int count) {
    int surface = 200 - (count + 319) / 320;
    return count_where(lit(s), [&](const Pixel& p) { return p.y < surface - 2; });
}

// One key at each poll from first_poll on.
std::string keys_at(int first_poll, const std::string& keys) {
    std::string events;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string name = keys[i] == ' ' ? "Space" : std::string(1, keys[i]);
        events += "p" + std::to_string(first_poll + int(i)) + " key " + name + ";";
    }
    return events;
}

std::string farewell_row(const m13test::Run& run) {
    m13test::TextDump text;
    if (!m13test::load_text_dump(run.dir + "/text.bin", text)) return "";
    return text.row_text(1);
}

TEST(Puddle, CommandLineSetsCountAndScreenSaving) {
    struct Case {
        std::vector<std::string> args;
        int count;
        bool saving;
    } cases[] = {
        {{}, 3840, false},
        {{"/S", "1000"}, 1000, true},
        {{"1000", "/S"}, 1000, true},
        {{"/s", "1000"}, 1000, true},
        {{"500", "800"}, 500, false},
        {{"0", "100"}, 100, false},
        {{"7000"}, 6000, false},
        // The count is a 16-bit value: 70000 keeps its low 16 bits, 4464.
        {{"70000"}, 4464, false},
        {{"/X", "200"}, 200, false},
        {{"many", "/S"}, 3840, true},
    };
    for (const auto& c : cases) {
        std::string what = "args:";
        for (const auto& a : c.args) what += " " + a;
        auto args = c.args;
        args.push_back("--snap=p300");
        args.push_back("--input=p300 key Esc");
        auto run = run_program("puddle", args);
        EXPECT_EQ(run.status, 0) << what << run.err;
        EXPECT_EQ(run.out.find("PUDDLE"), std::string::npos) << what << ": no usage text";
        Snapshot s = snapshot(run, "p300");
        // A settled pool shows one pixel per molecule; a few may share one.
        int n = int(lit(s).size());
        EXPECT_LE(n, c.count) << what;
        EXPECT_GE(n, c.count - c.count / 100) << what;
        int air = airborne(s, c.count);
        if (c.saving)
            EXPECT_GT(air, 20) << what << ": the jitter keeps molecules in the air";
        else
            EXPECT_EQ(air, 0) << what << ": the pool has settled";
    }
}

TEST(Puddle, UsageTextEndsWithStatusTwo) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"/?"}, {"?"}, {"500", "/?"}, {"/S", "?", "300"}}) {
        auto run = run_program("puddle", args);
        EXPECT_EQ(run.status, 2) << args[0];
        ASSERT_EQ(run.out.rfind(kUsage, 0), 0u) << run.out;
        std::string rest = run.out.substr(std::string(kUsage).size());
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << "one credit line: " << rest;
        EXPECT_GT(rest.size(), 3u);
        EXPECT_EQ(run.out.find("Thanks"), std::string::npos) << "the simulation never ran";
        EXPECT_FALSE(m13test::file_exists(run.dir + "/tones.txt"));
    }
    // "/?" must stand alone: a longer switch is a word, read as the number 0.
    auto run = run_program("puddle", {"/??", "--input=p2 key Esc"});
    EXPECT_EQ(run.status, 0);
}

TEST(Puddle, NegativeCountRunsAnEmptyTableWithWorkingKeys) {
    auto run = run_program("puddle", {"-5", "--snap=p3,p4", "--input=p3 key A;p4 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    Snapshot before = snapshot(run, "p3"), after = snapshot(run, "p4");
    EXPECT_TRUE(lit(before).empty());
    EXPECT_TRUE(lit(after).empty());
    EXPECT_EQ(before.dac[63][0], 0);
    EXPECT_EQ(after.dac[63][0], 21) << "A raised the red factor";
    EXPECT_EQ(farewell_row(run).rfind("Thanks for using this program!", 0), 0u);

    // The keys that pick molecules at random or move them all find no table
    // to work on, with screen-saving on as well; 40000 wraps to a negative
    // 16-bit count the same way.
    for (std::string count : {"-5", "40000"}) {
        auto keys = run_program("puddle", {count, "/S", "--snap=p400",
                                           "--input=" + keys_at(3, "*23JR*2") + "p400 key Esc"});
        EXPECT_EQ(keys.status, 0) << count << keys.err;
        EXPECT_TRUE(lit(snapshot(keys, "p400")).empty()) << count;
        EXPECT_EQ(farewell_row(keys).rfind("Thanks for using this program!", 0), 0u) << count;
    }
}

TEST(Puddle, FarewellLineAfterEsc) {
    auto run = run_program("puddle", {"300", "--input=p5 key Esc"});
    EXPECT_EQ(run.status, 0);
    std::string row = farewell_row(run);
    EXPECT_EQ(row.rfind("Thanks for using this program!", 0), 0u) << row;
    EXPECT_GT(row.find_last_not_of(' '), 30u) << "a credit follows on the same line";
    m13test::TextDump text;
    ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
    EXPECT_EQ(text.row, 2);
    EXPECT_EQ(text.col, 1);
    EXPECT_NE(run.out.find("Thanks for using this program!"), std::string::npos);
}

// One molecule, lying on the floor, is lifted to the top row by the stream
// key "2"; from rest it falls 1, 2, 3, ... rows a frame and lands on the
// floor drawn in 15, the shade of a molecule with nothing above it.
TEST(Puddle, ReleasedMoleculeFallsFasterEachFrameAndLandsInShade15) {
    const int key = 100;
    std::string snaps = "--snap=p" + std::to_string(key);
    for (int m = 1; m <= 24; ++m) snaps += ",p" + std::to_string(key + m);
    auto run = run_program("puddle",
                           {"1", snaps, "--input=p" + std::to_string(key) + " key 2;p130 key Esc"});
    ASSERT_EQ(run.status, 0);

    auto before = lit(snapshot(run, "p" + std::to_string(key)));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].y, 199) << "it lay on the floor";
    EXPECT_EQ(before[0].c, 15);

    int column = -1, row = 0;
    for (int m = 1; m <= 24; ++m) {
        auto now = lit(snapshot(run, "p" + std::to_string(key + m)));
        ASSERT_EQ(now.size(), 1u) << "frame " << m;
        if (column < 0) column = now[0].x;
        EXPECT_EQ(now[0].x, column) << "it falls straight down";
        int expected = std::min(row + m, 199);
        EXPECT_EQ(now[0].y, expected) << "frame " << m;
        EXPECT_EQ(now[0].c, 15) << "frame " << m;
        row = now[0].y;
    }
    EXPECT_EQ(row, 199);
}

TEST(Puddle, TintKeysSetTheFactorsWithinZeroToThree) {
    struct Case {
        std::string keys;
        int r, g, b;
    } cases[] = {
        {"", 0, 2, 3},    {"a", 1, 2, 3},    {"AAAA", 3, 2, 3}, {"q", 0, 2, 3},
        {"aaQ", 1, 2, 3}, {"W", 0, 1, 3},    {"www", 0, 0, 3},  {"ss", 0, 3, 3},
        {"e", 0, 2, 2},   {"EEEd", 0, 2, 1}, {"D", 0, 2, 3},
    };
    for (const auto& c : cases) {
        int done = 3 + int(c.keys.size());
        auto run = run_program(
            "puddle", {"50", "--snap=p" + std::to_string(done),
                       "--input=" + keys_at(3, c.keys) + "p" + std::to_string(done) + " key Esc"});
        Snapshot s = snapshot(run, "p" + std::to_string(done));
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(s.dac[i][0], c.r * (i / 3)) << c.keys << " entry " << i;
            EXPECT_EQ(s.dac[i][1], c.g * (i / 3)) << c.keys << " entry " << i;
            EXPECT_EQ(s.dac[i][2], c.b * (i / 3)) << c.keys << " entry " << i;
        }
    }
}

TEST(Puddle, ExtendedKeysAreSwallowedWhole) {
    // Delete, Insert and PgDn send 0 and then the scan codes of S, R and Q:
    // the second byte must not be read as a key of its own.
    auto run = run_program(
        "puddle",
        {"1000", "--snap=p300,p304",
         "--input=p300 key Delete;p301 key Insert;p302 key PgDn;p303 key Up;p304 key Esc"});
    Snapshot before = snapshot(run, "p300"), after = snapshot(run, "p304");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(after.dac[63][c], before.dac[63][c]);
    EXPECT_EQ(airborne(after, 1000), 0) << "nothing was scattered";
}

TEST(Puddle, MotionKeysMoveTheSettledPool) {
    const int n = 1000;  // rows 196..199 when settled
    struct Case {
        std::string key;
        std::string what;
        bool (*check)(const std::vector<Pixel>&);
    } cases[] = {
        {"J", "the whole pool jumps about ten rows",
         [](const std::vector<Pixel>& px) {
             int up = count_where(px, [](const Pixel& p) { return p.y >= 184 && p.y <= 190; });
             return up >= int(px.size()) * 9 / 10;
         }},
        {"r", "molecules are scattered over the screen",
         [](const std::vector<Pixel>& px) {
             return count_where(px, [](const Pixel& p) { return p.y < 150; }) > int(px.size()) / 2;
         }},
        {"2", "a stream starts from one point of the top row",
         [](const std::vector<Pixel>& px) {
             int lo = 320, hi = -1, high = 0;
             for (const auto& p : px)
                 if (p.y < 190) lo = std::min(lo, p.x), hi = std::max(hi, p.x), high += p.y < 5;
             return hi >= 0 && hi - lo <= 4 && high;
         }},
        {"3", "the whole liquid becomes a blob at the top",
         [](const std::vector<Pixel>& px) {
             int lo = 320, hi = -1, bottom = 0;
             for (const auto& p : px)
                 lo = std::min(lo, p.x), hi = std::max(hi, p.x), bottom = std::max(bottom, p.y);
             return hi - lo <= 21 && bottom <= 12;
         }},
    };
    for (const auto& c : cases) {
        auto run = run_program("puddle", {std::to_string(n), "--snap=p300,p301",
                                          "--input=p300 key " + c.key + ";p301 key Esc"});
        EXPECT_EQ(airborne(snapshot(run, "p300"), n), 0) << c.key;
        auto after = lit(snapshot(run, "p301"));
        EXPECT_TRUE(c.check(after)) << c.key << ": " << c.what;
    }
}

TEST(Puddle, StarTogglesScreenSavingAndSDoesNot) {
    const int n = 1000;
    auto run = run_program("puddle", {std::to_string(n), "--snap=p300,p310,p330,p400,p410",
                                      "--input=p300 key *;p310 key S;p330 key *;p410 key Esc"});
    EXPECT_EQ(airborne(snapshot(run, "p300"), n), 0);
    EXPECT_GT(airborne(snapshot(run, "p310"), n), 20) << "* switched the jitter on";
    Snapshot s330 = snapshot(run, "p330");
    EXPECT_GT(airborne(s330, n), 20) << "S tinted the liquid and left the jitter on";
    EXPECT_EQ(s330.dac[63][1], 63) << "S raised the green factor";
    EXPECT_EQ(airborne(snapshot(run, "p400"), n), 0) << "the second * switched it off";
}

TEST(Puddle, DelayStopsAtItsLimitsWithBeeps) {
    // An empty table: a frame costs the keyboard poll alone, so the delay
    // shows plainly between two polls.
    std::string up = m13test::key_presses(1, "+", 151), down = m13test::key_presses(160, "-", 151);
    auto run = run_program("puddle", {"-1", "--input=" + up, "--input=" + down + "p320 key Esc",
                                      "--snap=p154,p155,p314,p315"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto t = tones(run);
    ASSERT_EQ(t.size(), 4u) << m13test::read_file(run.dir + "/tones.txt");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].hz, i < 2 ? 700 : 500) << i;
        EXPECT_NEAR(t[i].length_ms, 1.0, 0.01) << i;
    }
    double high = m13test::snap_time(run, "p155") - m13test::snap_time(run, "p154");
    double low = m13test::snap_time(run, "p315") - m13test::snap_time(run, "p314");
    EXPECT_NEAR(high - low, 150.0, 0.01) << "the delay stopped at 150 ms and returned to 0";

    // Each step onto a limit beeps, and only those.
    std::string to149;
    for (int i = 1; i <= 149; ++i) to149 += "+";
    struct Case {
        std::string keys;
        std::vector<int> hz;
    } cases[] = {{to149, {}},   {to149 + "+", {700}}, {to149 + "++-", {700, 700}},
                 {"+-", {500}}, {"-", {500}},         {"+--+", {500, 500}}};
    for (const auto& c : cases) {
        int end = 1 + int(c.keys.size());
        auto r = run_program("puddle", {"-1", "--input=" + keys_at(1, c.keys) + "p" +
                                                  std::to_string(end) + " key Esc"});
        std::vector<int> heard;
        for (const auto& tone : tones(r)) heard.push_back(tone.hz);
        EXPECT_EQ(heard, c.hz) << c.keys.size() << " keys ending "
                               << c.keys.substr(c.keys.size() > 4 ? c.keys.size() - 4 : 0);
    }
}

// The closing fade lowers every component of entries 0..63 by one at each of
// 64 retraces, then leaves for text mode after the last step's 5 ms wait.
TEST(Puddle, EscFadesThePaletteOneStepPerRetrace) {
    std::vector<std::string> base = {"/S", "2000", "--input=p40 key Esc"};
    auto first = run_program("puddle", {base[0], base[1], base[2], "--snap=p40"});
    double esc = m13test::snap_time(first, "p40");
    ASSERT_GT(esc, 0);
    // The key is handled once the poll is paid for; the first step comes at
    // the next retrace.
    double start = esc + 1.0;
    double r1 = (std::floor(start / kRetraceMs) + 1) * kRetraceMs;
    ASSERT_GT(r1 - start, 0.1) << "choose another poll: the fade starts at a retrace";

    std::string snaps = "--snap=p40";
    for (int j = 1; j <= 63; ++j) {
        double mid = r1 + (j - 1) * kRetraceMs + kRetraceMs / 2;
        snaps += ",t" + std::to_string(mid);
    }
    // After the 64th step comes its 5 ms wait, then text mode and the end:
    // the run is over well before the next retrace.
    double last = r1 + 63 * kRetraceMs;
    std::string done = std::to_string(last + 2.5);
    snaps += ",t" + done;
    auto run = run_program(
        "puddle", {base[0], base[1], base[2], snaps, "--max-time=" + std::to_string(last + 8.0)});
    ASSERT_EQ(run.status, 0) << "the fade ended after the 64th retrace: " << run.err;

    Snapshot s0 = snapshot(run, "p40");
    EXPECT_EQ(s0.dac[63][2], 63);
    for (int j = 1; j <= 63; ++j) {
        double mid = r1 + (j - 1) * kRetraceMs + kRetraceMs / 2;
        Snapshot s = snapshot(run, "t" + std::to_string(mid));
        EXPECT_EQ(s.dac[63][2], 63 - j) << "blue of entry 63 after step " << j;
        EXPECT_EQ(s.dac[63][1], std::max(0, 42 - j)) << "green of entry 63 after step " << j;
        EXPECT_EQ(s.dac[30][2], std::max(0, 30 - j)) << "entry 30 after step " << j;
    }
    Snapshot black = snapshot(run, "t" + done);
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(black.dac[i][c], 0) << "entry " << i;
    EXPECT_GT(lit(black).size(), 1000u) << "still in mode 0x13, the pool still there";
    EXPECT_EQ(farewell_row(run).rfind("Thanks for using this program!", 0), 0u);
}

}  // namespace
