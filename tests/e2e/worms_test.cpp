// SPDX-License-Identifier: MIT
// worms through the real binary, headless: what ends the screen saver (and
// what must not), the worms' colours, the scene timer and its hold, the keys,
// and the text screen it leaves behind with the title box.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::count_colour;
using m13test::run_program;
using m13test::snap_time;
using m13test::tones;

namespace {

bool has_snap(const m13test::Run& run, int poll) {
    return snap_time(run, "p" + std::to_string(poll)) >= 0;
}

// ------------------------------------------------------------ ending

TEST(Worms, MouseMovementButtonOrEscEndsTheRun) {
    // Input reaches the driver at poll 5; frame 6 reads the driver before its
    // keyboard poll, so the run ends with poll 6 never made.
    for (const char* input :
         {"p5 mouse 3 -2", "p5 mouse 0 1", "p5 mouse -1 0", "p5 button left down",
          "p5 button middle down", "p5 button right down", "p5 key Esc"}) {
        auto run = run_program(
            "worms", {"--input=" + std::string(input), "--snap=p5,p6", "--max-time=60000"});
        EXPECT_EQ(run.status, 0) << input << ": " << run.err;
        EXPECT_TRUE(has_snap(run, 5)) << input;
        EXPECT_FALSE(has_snap(run, 6)) << input << " ends the screen saver at once";
        m13test::TextDump text;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
        EXPECT_EQ(text.cells[0][0][0], 0xDA) << input << ": back in text mode with the title box";
    }
}

TEST(Worms, MotionThatCancelsOutOrAPressBetweenPollsGoesUnseen) {
    for (const char* input :
         {"p5 mouse 3 -2; p5 mouse -3 2", "p5 mouse 7 0; p5 mouse -7 0",
          "p5 mouse 0 -4; p5 mouse 0 4", "p5 button left down; p5 button left up",
          "p5 button right down; p5 button right up"}) {
        auto run = run_program("worms", {"--input=" + std::string(input) + "; p20 key Esc",
                                         "--snap=p6,p20,p21", "--max-time=60000"});
        EXPECT_EQ(run.status, 0) << input;
        EXPECT_TRUE(has_snap(run, 6)) << input << " must not end the run";
        EXPECT_TRUE(has_snap(run, 20)) << input;
        EXPECT_FALSE(has_snap(run, 21)) << input << ": Esc still ends it";
    }
}

// ------------------------------------------------------------ drawing

// The colours a worm update draws with colour_offset: the tail colour and
// then one colour per body segment.
std::vector<int> body_colours(int offset) {
    std::vector<int> c;
    for (int j = 0; j < 14; ++j) c.push_back((offset + j) & 255);
    return c;
}

TEST(Worms, BodiesRunThroughFourteenConsecutiveColours) {
    // colour_offset moves once every 101 worm updates, 4 updates a frame:
    // frames 127..151 all draw with offset 5, frames 12197..12220 (after
    // it has run up to 241 and back down) with offset -1, the tail in 255.
    struct Case {
        int poll, offset;
    } cases[] = {{140, 5}, {12210, -1}};
    for (auto c : cases) {
        std::string p = "p" + std::to_string(c.poll);
        auto run = run_program("worms", {"--snap=" + p, "--input=" + p + " key Esc"});
        m13test::Snapshot s;
        ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-" + p + ".vga", s));
        auto colours = body_colours(c.offset);
        std::set<int> allowed(colours.begin(), colours.end());
        int lit = 0;
        for (uint8_t v : s.vram) {
            if (!v) continue;
            ++lit;
            EXPECT_TRUE(allowed.count(v)) << "colour " << int(v) << " at offset " << c.offset;
        }
        EXPECT_LE(lit, 4 * 14) << "four worms of 14 drawn pixels, the head not yet drawn";
        for (int col : colours)
            if (col) {
                EXPECT_GT(count_colour(s, col), 0) << "colour " << col;
                EXPECT_LE(count_colour(s, col), 4) << "one pixel per worm: colour " << col;
            }
    }
}

TEST(Worms, StartPointsAreTheSameWhateverTheClockAndTheScenesAreNot) {
    // The start points come from the generator before it is seeded: x =
    // R(319), then y = R(199), for each worm. With trail colour 255 a worm
    // leaves its start point lit, in the trail or under its own body (a
    // worm that turns every frame circles where it began), wherever the
    // clock-seeded motion then takes it.
    m13test::Rand r;
    int start[4];
    for (int& offset : start) {
        int x = r.R(319);
        int y = r.R(199);
        offset = y * 320 + x;
    }
    std::vector<uint8_t> trail[2];
    const char* clocks[2] = {"--clock=0", "--clock=1234567890"};
    for (int k = 0; k < 2; ++k) {
        auto run = run_program(
            "worms", {clocks[k], "--input=p1 text " + std::string(300, '[') + "; p360 key Esc",
                      "--snap=p350"});
        m13test::Snapshot s;
        ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p350.vga", s)) << clocks[k];
        for (int offset : start)
            EXPECT_NE(s.vram[size_t(offset)], 0)
                << clocks[k] << ": start point " << offset % 320 << "," << offset / 320;
        for (uint8_t v : s.vram) trail[k].push_back(v == 255);
    }
    EXPECT_NE(trail[0], trail[1]) << "the paths are drawn after seeding from the clock";
}

TEST(Worms, BodiesMoveTowardTheirTails) {
    // Each frame a segment takes its successor's place: a pixel drawn in
    // colour c + 1 is drawn in c one frame later (offset 5 in both frames).
    // A worm that curls over itself hides a few of its own pixels.
    auto run = run_program("worms", {"--snap=p140,p141", "--input=p141 key Esc"});
    m13test::Snapshot a, b;
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p140.vga", a));
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p141.vga", b));
    int body = 0, followed = 0;
    for (int i = 0; i < 64000; ++i) {
        int c = a.vram[i];
        if (c < 6 || c > 18) continue;
        ++body;
        followed += b.vram[i] == c - 1;
    }
    ASSERT_GT(body, 20);
    EXPECT_GE(followed * 4, body * 3) << followed << " of " << body;
}

TEST(Worms, TrailColourKeysAndClear) {
    struct Case {
        std::string keys;
        int trail;
    } cases[] = {{"[[[", 3}, {std::string(300, '['), 255}, {"[[[[]", 3}};
    for (const auto& c : cases) {
        // The keys are all read in frame 2 (polls 2 .. 2 + n); C comes in
        // frame 300 and the snapshot after the next frame shows the fresh start.
        int n = int(c.keys.size());
        int before_c = 300 + n, after_c = before_c + 3;
        auto run = run_program(
            "worms", {"--input=p2 text " + c.keys + "; p" + std::to_string(before_c) + " key C; p" +
                          std::to_string(after_c + 2) + " key Esc",
                      "--snap=p" + std::to_string(before_c) + ",p" + std::to_string(after_c)});
        m13test::Snapshot trail, cleared;
        ASSERT_TRUE(
            m13test::load_snapshot(run.dir + "/snap-p" + std::to_string(before_c) + ".vga", trail));
        ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p" + std::to_string(after_c) + ".vga",
                                           cleared));
        EXPECT_GT(count_colour(trail, c.trail), 100) << "the worms leave a trail of " << c.trail;
        EXPECT_LE(count_colour(cleared, c.trail), 4 * 2) << "C wiped the trail";
    }
    auto none = run_program("worms", {"--input=p2 text ]]; p301 key Esc", "--snap=p300"});
    m13test::Snapshot s;
    ASSERT_TRUE(m13test::load_snapshot(none.dir + "/snap-p300.vga", s));
    int lit = 0;
    for (uint8_t v : s.vram) lit += v != 0;
    EXPECT_LE(lit, 4 * 14) << "trail colour 0 leaves nothing behind";
}

TEST(Worms, SpaceKeepsTheBodiesAndClicks) {
    auto run = run_program("worms", {"--input=p200 key Space; p210 key Esc", "--snap=p200,p201"});
    m13test::Snapshot before, after;
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p200.vga", before));
    ASSERT_TRUE(m13test::load_snapshot(run.dir + "/snap-p201.vga", after));
    int lit = 0, kept = 0;
    for (int i = 0; i < 64000; ++i)
        if (after.vram[i]) {
            ++lit;
            kept += before.vram[i] != 0;
        }
    ASSERT_GT(lit, 20);
    EXPECT_GE(kept * 10, lit * 7) << "13 of 14 segments stand where they stood";
    auto t = tones(run);
    ASSERT_EQ(t.size(), 2u) << "a click at the start and one on Space";
    for (const auto& tone : t) {
        EXPECT_EQ(tone.hz, 1000);
        EXPECT_NEAR(tone.length_ms, 3, 0.01);
    }
    EXPECT_GT(t[1].start_ms, snap_time(run, "p200"));
    EXPECT_LT(t[1].start_ms, snap_time(run, "p201"));
}

// ------------------------------------------------------------ scene timer

TEST(Worms, SceneRestartsAfter5768Frames) {
    auto run = run_program("worms", {"--input=p5800 key Esc", "--snap=p5768,p5769"});
    auto t = tones(run);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_GT(t[1].start_ms, snap_time(run, "p5768"));
    EXPECT_LT(t[1].start_ms, snap_time(run, "p5769"));
}

TEST(Worms, LHoldsTheSceneAndCountsAgainFromZero) {
    // L at poll 10 (frame 10, which also polls 11) holds the timer; L again
    // at poll 7001 (frame 7000, polls 7001 and 7002) lets it count from 0, so
    // the restart follows frame 12768, whose poll is 12770.
    auto run = run_program(
        "worms", {"--input=p10 key L; p7001 key l; p12775 key Esc", "--snap=p12770,p12771"});
    EXPECT_EQ(run.status, 0);
    auto t = tones(run);
    ASSERT_EQ(t.size(), 2u) << "no restart while the timer was held";
    EXPECT_GT(t[1].start_ms, snap_time(run, "p12770"));
    EXPECT_LT(t[1].start_ms, snap_time(run, "p12771"));
}

// ------------------------------------------------------------ keys and pace

double frame_ms(const m13test::Run& run, int poll) {
    return snap_time(run, "p" + std::to_string(poll + 1)) -
           snap_time(run, "p" + std::to_string(poll));
}

TEST(Worms, PlusAndMinusSetTheFrameDelayWithinItsBounds) {
    auto base = run_program("worms", {"--input=p40 key Esc", "--snap=p20,p21"});
    double cost = frame_ms(base, 20);
    ASSERT_GT(cost, 0);
    struct Case {
        std::string keys;
        double delay;
    } cases[] = {{"+++", 3}, {std::string(105, '+'), 100}, {"--", 0}, {"+++++-", 4}};
    for (const auto& c : cases) {
        // Frame 5 reads the keys with polls 5 .. 5 + n; later frames poll once.
        int p = 5 + int(c.keys.size()) + 10;
        auto run = run_program(
            "worms", {"--input=p5 text " + c.keys + "; p" + std::to_string(p + 5) + " key Esc",
                      "--snap=p" + std::to_string(p) + ",p" + std::to_string(p + 1)});
        EXPECT_NEAR(frame_ms(run, p) - cost, c.delay, 0.01) << c.keys;
    }
}

// ------------------------------------------------------------ text screen

// A user's screen: every cell a letter, each row in its own attribute.
struct Screen {
    uint8_t cells[25][80][2];
    int col, row;
};

Screen user_screen(int cursor_row) {
    Screen s;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            s.cells[r][c][0] = uint8_t('A' + (r * 7 + c) % 26);
            s.cells[r][c][1] = uint8_t(0x20 + r);
        }
    s.col = 9;
    s.row = cursor_row;
    return s;
}

std::string write_screen(const Screen& s) {
    std::string dir = m13test::temp_dir("worms-screen");
    std::string path = dir + "/start.bin";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(s.cells), 4000);
    out.put(char(s.col));
    out.put(char(s.row));
    return path;
}

// The title box as a user sees it, 11 rows of 51 cells. Characters: < > [ ]
// the corners (top left, top right, bottom left, bottom right), '-' and '|'
// the frame lines, '#' '%' ':' the dark, medium and light shades; '?' a
// credit cell (any character). Attributes, one letter each: F frame 0x10,
// b band 0x0B, s shade 0x01, 8 7 w the brackets 0x08 0x07 0x0F, c 0x1B,
// W first credit line 0x1F, g other credit lines 0x17.
const char* const BOX_CHARS[11] = {
    "<------------------------------------------------->",
    "| #%:                                         :%# |",
    "| #%:               ((( Worms )))             :%# |",
    "| #%:                                         :%# |",
    "|           In STEREO (Where Available)           |",
    "|                                                 |",
    "|?????????????????????????????????????????????????|",
    "|?????????????????????????????????????????????????|",
    "|?????????????????????????????????????????????????|",
    "|?????????????????????????????????????????????????|",
    "[-------------------------------------------------]",
};
const char* const BOX_ATTRS[11] = {
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFsssbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsssFF",
    "FFsssbbbbbbbbbbbbbbb87wbbbbbbbw78bbbbbbbbbbbbbsssFF",
    "FFsssbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsssFF",
    "FFcccccccccccccccccccccccccccccccccccccccccccccccFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWF",
    "FgggggggggggggggggggggggggggggggggggggggggggggggggF",
    "FgggggggggggggggggggggggggggggggggggggggggggggggggF",
    "FgggggggggggggggggggggggggggggggggggggggggggggggggF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
};

int box_char(char c) {
    switch (c) {
        case '<':
            return 0xDA;
        case '>':
            return 0xBF;
        case '[':
            return 0xC0;
        case ']':
            return 0xD9;
        case '-':
            return 0xC4;
        case '|':
            return 0xB3;
        case '#':
            return 0xB2;
        case '%':
            return 0xB1;
        case ':':
            return 0xB0;
        default:
            return uint8_t(c);
    }
}

int box_attr(char c) {
    switch (c) {
        case 'F':
            return 0x10;
        case 'b':
            return 0x0B;
        case 's':
            return 0x01;
        case '8':
            return 0x08;
        case '7':
            return 0x07;
        case 'w':
            return 0x0F;
        case 'c':
            return 0x1B;
        case 'W':
            return 0x1F;
        case 'g':
            return 0x17;
        default:
            return -1;
    }
}

TEST(Worms, TitleBoxBelowTheCursorOnTheRestoredScreen) {
    struct Case {
        int cursor_row, top, scrolled, end_row;
    } cases[] = {{5, 5, 0, 16}, {13, 13, 0, 24}, {25, 13, 12, 24}, {20, 13, 7, 24}};
    for (auto c : cases) {
        Screen start = user_screen(c.cursor_row);
        auto run =
            run_program("worms", {"--text-screen=" + write_screen(start), "--input=p3 key Esc"});
        ASSERT_EQ(run.status, 0) << run.err;
        m13test::TextDump end;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", end));
        std::string where = "cursor row " + std::to_string(c.cursor_row);

        for (int r = 1; r <= 25; ++r) {
            int from = r + c.scrolled;  // the user's row now shown on row r
            bool in_box = r >= c.top && r <= c.top + 10;
            for (int col = 1; col <= 80; ++col) {
                const uint8_t* cell = end.cells[r - 1][col - 1];
                if (in_box && col <= 51) {
                    char ch = BOX_CHARS[r - c.top][col - 1];
                    if (ch != '?') {
                        EXPECT_EQ(cell[0], box_char(ch))
                            << where << " box cell " << col << "," << r;
                    }
                    EXPECT_EQ(cell[1], box_attr(BOX_ATTRS[r - c.top][col - 1]))
                        << where << " box cell " << col << "," << r;
                } else if (from <= 25) {
                    EXPECT_EQ(cell[0], start.cells[from - 1][col - 1][0])
                        << where << " user's cell " << col << "," << r;
                    EXPECT_EQ(cell[1], start.cells[from - 1][col - 1][1])
                        << where << " user's cell " << col << "," << r;
                } else {
                    EXPECT_EQ(cell[0], ' ') << where << " scrolled-in cell " << col << "," << r;
                }
            }
        }
        EXPECT_EQ(end.col, 1) << where;
        EXPECT_EQ(end.row, c.end_row) << where;
        std::string credit = end.row_text(c.top + 6).substr(1, 49);
        EXPECT_NE(credit.find_first_not_of(' '), std::string::npos) << "a credit line is written";
    }
}

}  // namespace
