// SPDX-License-Identifier: MIT
// snow through the real binary, headless: the command line and its
// corrections, the help screen, the palette and the five platform patterns.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::Rand;
using m13test::run_program;
using m13test::snapshot;

namespace {

// The blank line in the middle is part of the match: it puts the greeting on the third text row,
// which is why the command line test looks for rows 1 and 3 with an empty row 2 between them.
const std::string kFarewell = "SNOW /? for help\n\nHave a happy holiday season!\n";

// The length is compared first because the sizes are unsigned: with a tail longer than the text
// the subtraction would wrap to a huge offset and compare would throw.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Platforms are drawn in 128..237; snow and falling flakes stay below 128.
int which_pattern(const m13test::Snapshot& s) {
    // Telling the patterns apart rests on a few probe pixels. Shelf 1 starts at x = 100 with 129,
    // while pattern 3 has 179 there. Patterns 2 and 3 have their own left ends. Bricks use only
    // 140, 155 and 170, so they match none of the probes and are recognised by their small total
    // instead.
    int platform = 0;
    for (uint8_t p : s.vram) platform += p >= 128;
    if (platform == 0) return 0;
    if (s.at(100, 100) == 129 && s.at(50, 100) < 128) return 1;
    if (s.at(30, 40) == 135 && s.at(0, 130) == 135) return 2;
    if (s.at(50, 100) == 129 && s.at(51, 101) == 130) return 3;
    // Twenty bricks of eight pixels give 160 at most; overlaps and pixels off the frame only lower
    // the count. A larger total that matched no probe yields -1, which equals no expected pattern
    // and so fails the caller's check.
    if (platform <= 20 * 8) return 4;
    return -1;
}

// Pixels of falling, resting or frozen snow.
int snow_pixels(const m13test::Snapshot& s) {
    // The range 1..127 also takes in colour 7 of the status line, so the count means snow only on
    // screens where the status field is off.
    int n = 0;
    for (uint8_t p : s.vram) n += p > 0 && p < 128;
    return n;
}

// The echoed line carries the numbers as read, before any replacement: -5, 0 and a word are echoed
// as -5, 0 and 0, yet all three run with 60 flakes. A missing pattern means 1, while a negative
// one is echoed and leaves the screen without platforms.
TEST(Snow, CommandLineCountAndPattern) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
        int flakes, pattern;
    } cases[] = {
        {{}, "Snw0 Ptn1", 60, 1},
        {{"300", "2"}, "Snw300 Ptn2", 300, 2},
        {{"2500", "3"}, "Snw2500 Ptn3", 2500, 3},
        {{"-5"}, "Snw-5 Ptn1", 60, 1},
        {{"0", "4"}, "Snw0 Ptn4", 60, 4},
        {{"flurry"}, "Snw0 Ptn1", 60, 1},
        {{"100", "-2"}, "Snw100 Ptn-2", 100, 0},
        {{"1", "0"}, "Snw1 Ptn0", 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--snap=p1");
        args.push_back("--input=p1 key Esc");
        auto run = run_program("snow", args);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run.status, 0) << run.err;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It is fatal because the remaining checks mean little if the arguments were
        // read wrongly.
        ASSERT_EQ(run.out.rfind(c.line, 0), 0u) << run.out;
        EXPECT_TRUE(ends_with(run.out, kFarewell)) << run.out;
        // 2500 flakes and pattern 4 are themselves allowed, so no case in this table may bring up
        // a correction.
        EXPECT_EQ(run.out.find("Reducing"), std::string::npos);

        auto s = snapshot(run, "p1");
        EXPECT_EQ(which_pattern(s), c.pattern);
        // After the first frame every flake is drawn once; a few may share
        // a pixel.
        int lit = snow_pixels(s);
        EXPECT_LE(lit, c.flakes);
        // A tenth is allowed for flakes sharing a pixel, in whole numbers: 2500 flakes must light
        // at least 2250 pixels and 60 at least 54. For a single flake the allowance is 1 / 10 = 0,
        // so exactly one pixel must be lit.
        EXPECT_GE(lit, c.flakes - c.flakes / 10);

        m13test::TextDump text;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
        // The farewell sits in row 1 although the Snw line was printed before it, so the echo is
        // no longer on the text screen once the program ends.
        EXPECT_EQ(text.row_text(1).substr(0, 17), "SNOW /? for help ");
        EXPECT_EQ(text.row_text(2).find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(text.row_text(3).substr(0, 29), "Have a happy holiday season! ");
        // Rows and columns count from 1. Three line ends after starting in row 1 leave the cursor
        // at the start of row 4.
        EXPECT_EQ(text.col, 1);
        EXPECT_EQ(text.row, 4);
    }
}

// No line end separates the echoed numbers from the first message, and the count is corrected
// before the pattern. The tests compare this as one prefix, so both the order and the missing
// break are fixed here.
const std::string kCorrections =
    "Snw3000 Ptn7Too many snowflakes requested! Reducing to 2500.\n"
    "Only 4 patterns available! Reducing to 4.\n";

TEST(Snow, CorrectionsEachWaitForAKey) {
    // The first key is an arrow: its second byte must not answer the second
    // message, so the snow starts only after the key at 2 s.
    auto run = run_program("snow", {"3000", "7", "--snap=p1", "--max-time=30000",
                                    "--input=t1000 key Up;t2000 key a;t5000 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(kCorrections, 0), 0u) << run.out;
    EXPECT_TRUE(ends_with(run.out, kFarewell)) << run.out;
    // The first poll belongs to the running snow, so its time tells when the second wait ended.
    // Had the arrow's second byte answered it, the snapshot would come soon after 1000 ms; the
    // upper bound leaves 200 ms for starting up.
    EXPECT_GE(m13test::snap_time(run, "p1"), 2000.0);
    EXPECT_LT(m13test::snap_time(run, "p1"), 2200.0);

    auto s = snapshot(run, "p1");
    EXPECT_EQ(which_pattern(s), 4);
    EXPECT_LE(snow_pixels(s), 2500);
    EXPECT_GE(snow_pixels(s), 2250);
}

TEST(Snow, CorrectionsGoOnAtOnceWithoutInput) {
    // No scripted input at all: both waits find a key at once; the snow then
    // runs until the time guard stops it.
    auto run = run_program("snow", {"3000", "7", "--snap=p1", "--max-time=2000"});
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.out.rfind(kCorrections, 0), 0u) << run.out;
    EXPECT_GE(m13test::snap_time(run, "p1"), 0.0);
    // The guard is set to 2000 ms, so a first frame within 200 ms shows that neither message held
    // the program up.
    EXPECT_LT(m13test::snap_time(run, "p1"), 200.0);
}

// Both values lie just one above their limits, 2501 and 5. A single key at 100 ms has to be enough
// to go on, since the next one is the Esc that ends the run.
TEST(Snow, OnlyTheCountOrThePatternCorrected) {
    auto many = run_program("snow", {"2501", "--input=t100 key Enter;t500 key Esc"});
    EXPECT_EQ(many.out.rfind("Snw2501 Ptn1Too many snowflakes requested! Reducing to 2500.\n", 0),
              0u)
        << many.out;
    EXPECT_EQ(many.out.find("patterns"), std::string::npos);

    auto pattern =
        run_program("snow", {"10", "5", "--snap=p1", "--input=t100 key Enter;t500 key Esc"});
    EXPECT_EQ(pattern.out.rfind("Snw10 Ptn5Only 4 patterns available! Reducing to 4.\n", 0), 0u)
        << pattern.out;
    EXPECT_EQ(pattern.out.find("snowflakes"), std::string::npos);
    EXPECT_EQ(which_pattern(snapshot(pattern, "p1")), 4);
}

// The help page as standard output carries it: code page text in UTF-8, the
// dot byte 0xF9 as U+2219.
const char* const kHelp[] = {
    " ..Snow..............by.the.mode13.developers.. ",
    ":                                              :",
    ":**Command line********************************:",
    ":                                              :",
    ":  SNOW[.EXE] [s [p]] | [/?]                   :",
    ":                                              :",
    ":  where...                                    :",
    ":   s     = number of snowflakes on screen     :",
    ":   p     = platform pattern to use at startup :",
    ":  /?     = this help screen                   :",
    ":                                              :",
    ":**Keys****************************************:",
    ":                                              :",
    ":   S     = toggle show variables when changed :",
    ":   W     = toggle random winds                :",
    ":  space  = reset program                      :",
    ":  z/x    = clear screen & draw next pattern   :",
    ":  +/-    = slow/speed up snow                 :",
    ":  [/]    = decrease/increase temperature      :",
    ":  arrows = wind direction                     :",
    ":                                              :",
    "*..............................................*",
};

// The dot is a string because its length differs by destination: three UTF-8 bytes on standard
// output, a single code page byte on the text screen.
std::string with_dots(const std::string& line, const std::string& dot) {
    std::string out;
    for (char c : line) out += c == '*' ? dot : std::string(1, c);
    return out;
}

// Blanks are dropped only when a line end follows. Text after the last line end is returned as it
// stands, so "a  \nb " becomes "a\nb ".
std::string without_trailing_blanks(const std::string& text) {
    std::string out, line;
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
        line.clear();
    }
    return out + line;
}

TEST(Snow, HelpScreenOnlyAndNeverGraphics) {
    // The second spelling shows that the argument need only begin with /?, and the count after it
    // is ignored in both runs.
    for (const char* arg : {"/?", "/?x"}) {
        auto run = run_program("snow", {arg, "300"});
        EXPECT_EQ(run.status, 0);
        std::string expected;
        for (const char* line : kHelp) {
            // The width is checked while each dot is still one character. 48 columns plus the 32
            // blanks added further down make the full 80 column row that the screen comparison
            // needs.
            ASSERT_EQ(std::string(line).size(), 48u);
            expected += with_dots(line, "\xE2\x88\x99") + "\n";
        }
        expected += "Have a happy holiday season!\n";
        // Plain output carries each text row without its trailing blanks.
        EXPECT_EQ(without_trailing_blanks(run.out), without_trailing_blanks(expected));

        // The text screen holds the page in code page bytes: no mode switch
        // has cleared it.
        m13test::TextDump text;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text));
        for (int row = 1; row <= 22; ++row)
            EXPECT_EQ(text.row_text(row), with_dots(kHelp[row - 1], "\xF9") + std::string(32, ' '))
                << "row " << row;
        EXPECT_EQ(text.row_text(23).substr(0, 29), "Have a happy holiday season! ");
        EXPECT_EQ(text.col, 1);
        // The page fills rows 1 to 22 and the greeting row 23, so its line end leaves the cursor
        // in row 24.
        EXPECT_EQ(text.row, 24);
    }
}

TEST(Snow, PaletteGreysBlueRampAndStatusGrey) {
    auto run = run_program("snow", {"1", "0", "--snap=p1", "--input=p1 key Esc"});
    auto s = snapshot(run, "p1");
    auto expect_rgb = [&](int i, int r, int g, int b) {
        EXPECT_EQ(s.dac[i][0], r) << "entry " << i;
        EXPECT_EQ(s.dac[i][1], g) << "entry " << i;
        EXPECT_EQ(s.dac[i][2], b) << "entry " << i;
    };
    expect_rgb(0, 0, 0, 0);
    for (int i = 1; i <= 63; ++i)
        if (i != 7) expect_rgb(i, i, i, i);
    expect_rgb(7, 32, 32, 32);
    // The greys of 0..63 come again 64 entries higher, so a flake looks the same when it comes to
    // rest although its colour number tells the two states apart. Entry 71 keeps its plain grey 7,
    // unlike entry 7.
    for (int i = 64; i <= 127; ++i) expect_rgb(i, i - 64, i - 64, i - 64);
    for (int i = 128; i <= 191; ++i) expect_rgb(i, (i - 128) / 3, (i - 128) / 2, i - 128);
    // The blue ramp runs back down, one step darker than its mirror image: 191 is (21, 31, 63),
    // and 192 with m = 63 gives (20, 30, 62). The loop ends at 252, where m = 3 gives (0, 0, 2);
    // from 253 on the entries are single colours outside the formula.
    for (int i = 192; i <= 252; ++i) {
        int m = 255 - i;
        expect_rgb(i, m / 3 - 1, m / 2 - 1, m - 1);
    }
    expect_rgb(192, 20, 30, 62);
    expect_rgb(253, 63, 0, 1);
    expect_rgb(254, 63, 63, 0);
    expect_rgb(255, 63, 63, 63);
}

// ------------------------------------------------------------ patterns

// The shelves of patterns 1 to 3 in closed form: five rows with insets
// 0, 1, 3, 7, 15, each shaded up from its left end and back down.
std::vector<uint8_t> shelves(int pattern) {
    // Zero marks a pixel without a platform. That is unambiguous because every shelf colour is 128
    // or more.
    std::vector<uint8_t> img(64000, 0);
    const int insets[5] = {0, 1, 3, 7, 15};
    for (int r = 1; r <= 5; ++r) {
        int d = insets[r - 1];
        if (pattern == 1 || pattern == 3) {
            int left = pattern == 1 ? 100 : 50, right = pattern == 1 ? 218 : 268;
            for (int x = left + d; x <= right - d; ++x) {
                // The shade is the smaller of the distances from the two ends. In the top row of
                // pattern 1, x = 100 gives 1 (colour 129), 158 and 159 both give 59 (187), and x =
                // 218 gives 0 (128).
                int v = std::min(std::min(x, 158) - (left - 1) - d, right - d - x);
                // In pattern 3 every odd column hangs one row lower, so (50, 100) is followed by
                // (51, 101). Five rows thus reach down to 105 without two of them claiming the
                // same pixel.
                int y = 99 + r + (pattern == 3 ? (x - 50) % 2 : 0);
                img[y * 320 + x] = uint8_t(128 + v);
            }
        } else {
            for (int s = 130 + d; s <= 188 - d; ++s) {
                // These shelves are about half as wide, so the shade climbs by two a pixel: s =
                // 130 gives 7 (colour 135), 158 and 159 reach 63 (191), and s = 188 falls to 5
                // (133).
                int v = std::min(5 + 2 * (std::min(s, 158) - 129 - d), 5 + 2 * (188 - d - s));
                uint8_t c = uint8_t(128 + v);
                // One shelf is computed and placed four times. The two x values in a row add up to
                // 319, so the right shelf mirrors the left: s = 130 lands on 30 and 289 in the
                // upper pair, and on 0 and 319 in the lower.
                img[(39 + r) * 320 + s - 100] = c;
                img[(39 + r) * 320 + 419 - s] = c;
                img[(129 + r) * 320 + s - 130] = c;
                img[(129 + r) * 320 + 449 - s] = c;
            }
        }
    }
    return img;
}

// Every platform pixel is where it belongs, and nothing else is a platform.
void expect_platforms(const m13test::Snapshot& s, const std::vector<uint8_t>& img) {
    int wrong = 0;
    for (int i = 0; i < 64000; ++i) {
        // Where a platform belongs the colour must match exactly, so snow drawn over it counts as
        // wrong. Elsewhere black and snow both pass.
        bool ok = img[i] ? s.vram[i] == img[i] : s.vram[i] < 128;
        // Only the first five wrong pixels are reported one by one, to keep a misplaced shelf from
        // flooding the log; the count itself goes on to the end.
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "pixel (" << i % 320 << ", " << i / 320 << ") is " << int(s.vram[i])
                          << ", expected " << int(img[i]);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Snow, ShelfPatterns) {
    struct Point {
        int x, y, colour;
    };
    // The points are written out as plain numbers, apart from the formula in shelves(), so a
    // mistake in that formula cannot go unnoticed just because image and program are compared
    // through it. They sit on the ends, the peaks and the first pixels outside.
    struct Case {
        int pattern;
        std::vector<Point> points;
    } cases[] = {
        {1,
         {{100, 100, 129},
          {158, 100, 187},
          {159, 100, 187},
          {218, 100, 128},
          {99, 100, 0},
          {219, 100, 0},
          {115, 104, 129},
          {203, 104, 128},
          {114, 104, 0},
          {204, 104, 0},
          {158, 104, 172},
          {159, 99, 0},
          {159, 105, 0}}},
        {2,
         {{30, 40, 135},
          {88, 40, 133},
          {58, 40, 191},
          {59, 40, 191},
          {231, 40, 133},
          {289, 40, 135},
          {0, 130, 135},
          {58, 130, 133},
          {319, 130, 135},
          {261, 130, 133},
          {15, 134, 135},
          {43, 134, 133},
          {14, 134, 0},
          {29, 40, 0},
          {290, 40, 0}}},
        {3,
         {{50, 100, 129},
          {51, 101, 130},
          {112, 100, 191},
          {205, 101, 191},
          {158, 100, 237},
          {159, 101, 237},
          {268, 100, 128},
          {51, 100, 0},
          {50, 101, 0},
          {269, 100, 0},
          {65, 105, 129},
          {253, 105, 128}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pattern " + std::to_string(c.pattern));
        auto run = run_program("snow",
                               {"1", std::to_string(c.pattern), "--snap=p1", "--input=p1 key Esc"});
        auto s = snapshot(run, "p1");
        for (const auto& p : c.points)
            EXPECT_EQ(s.at(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
        expect_platforms(s, shelves(c.pattern));
    }
}

TEST(Snow, PatternZeroIsBlack) {
    auto run = run_program("snow", {"1", "0", "--snap=p1", "--input=p1 key Esc"});
    auto s = snapshot(run, "p1");
    EXPECT_EQ(snow_pixels(s), 1) << "only the one flake";
    // An image of zeros demands that no pixel on the screen reaches 128.
    expect_platforms(s, std::vector<uint8_t>(64000, 0));
}

// Pattern 4's bricks for a seed, placed by the linear offset as the program
// places them: off the frame is not drawn.
struct Brick {
    int x, y;
};
// This replays the program's own draws, so the order is binding: x before y, twenty times, from a
// generator fresh from the seed. One draw more, less or swapped would shift every later brick.
std::vector<Brick> bricks_for(uint32_t seed) {
    Rand r(seed);
    std::vector<Brick> out;
    for (int n = 0; n < 20; ++n) {
        int x = r.R(320);
        int y = r.R(200);
        out.push_back({x, y});
    }
    return out;
}

std::vector<uint8_t> brick_image(const std::vector<Brick>& bricks) {
    std::vector<uint8_t> img(64000, 0);
    for (const auto& b : bricks) {
        // A brick is four pixels wide and two high, reaching from x - 1 to x + 2. Later writes
        // win, so where bricks overlap the one drawn last shows, and the list must stay in drawing
        // order.
        const int dx[8] = {0, 1, 2, -1, 0, 1, 2, -1}, dy[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        const uint8_t c[8] = {170, 170, 155, 155, 155, 155, 140, 140};
        for (int k = 0; k < 8; ++k) {
            // Nothing clips at the sides: a brick at (0, 5) has its left pixel at 5 * 320 - 1 =
            // 1599, which is (319, 4). At (0, 0) that offset is -1 and is dropped, while the
            // second row's is 319 and lights (319, 0).
            long offset = long(b.y + dy[k]) * 320 + b.x + dx[k];
            if (offset >= 0 && offset < 64000) img[size_t(offset)] = c[k];
        }
    }
    return img;
}

uint32_t seed_with_brick(bool (*wanted)(const Brick&)) {
    // The search starts at 1 so that 0 is free to mean that no seed was found; the caller checks
    // for it before running the program.
    for (uint32_t seed = 1; seed < 5000000; ++seed)
        for (const auto& b : bricks_for(seed))
            if (wanted(b)) return seed;
    return 0;
}

TEST(Snow, BricksWrapByTheLinearOffset) {
    struct Case {
        const char* what;
        bool (*wanted)(const Brick&);
        std::vector<std::pair<int, int>> lit;  // pixels that must be brick
    } cases[] = {
        {"left edge", [](const Brick& b) { return b.x == 0 && b.y > 0 && b.y < 199; }, {}},
        {"right edge", [](const Brick& b) { return b.x == 319 && b.y < 198; }, {}},
        {"top-left corner", [](const Brick& b) { return b.x == 0 && b.y == 0; }, {{319, 0}}},
        {"bottom row", [](const Brick& b) { return b.y == 199 && b.x > 1 && b.x < 317; }, {}},
        {"bottom-left corner",
         [](const Brick& b) { return b.x == 0 && b.y == 199; },
         {{319, 199}, {319, 198}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t seed = seed_with_brick(c.wanted);
        ASSERT_NE(seed, 0u);
        auto run = run_program("snow", {"1", "4", "--clock=" + std::to_string(seed), "--snap=p1",
                                        "--input=p1 key Esc"});
        auto s = snapshot(run, "p1");
        auto bricks = bricks_for(seed);
        expect_platforms(s, brick_image(bricks));
        // Another brick may lie over the wrapped pixel in a different shade, so the darkest brick
        // colour, 140, serves as the lower bound instead of an exact value.
        for (auto [x, y] : c.lit) EXPECT_GE(s.at(x, y), 140) << "(" << x << ", " << y << ")";
        // The named brick's own shape where it lies wholly on the screen.
        for (const auto& b : bricks) {
            if (!c.wanted(b) || b.x < 1 || b.x > 317 || b.y > 198) continue;
            EXPECT_EQ(s.at(b.x, b.y), 170);
            EXPECT_EQ(s.at(b.x + 1, b.y + 1), 155);
            EXPECT_EQ(s.at(b.x + 2, b.y + 1), 140);
        }
    }
}

TEST(Snow, XAndZRestartAtTheirLimits) {
    // Z at pattern 0 and X at pattern 4 keep the pattern but clear the snow.
    struct Case {
        std::string pattern, key;
        int expected;
    } cases[] = {{"0", "Z", 0}, {"4", "X", 4}, {"1", "x", 2}, {"3", "z", 2}, {"2", "Space", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " " + c.key);
        // The key is read at poll 40, so the snapshot of that poll still shows the old scene and
        // the one at poll 41 the first frame after the restart.
        auto run = run_program("snow", {"300", c.pattern, "--snap=p40,p41",
                                        "--input=p40 key " + c.key + ";p42 key Esc"});
        auto before = snapshot(run, "p40"), after = snapshot(run, "p41");
        EXPECT_EQ(which_pattern(after), c.expected);
        // One frame after the restart only freshly scattered flakes are
        // left, none resting yet; before it, snow rested on the bottom row.
        int resting_before = 0, resting_after = 0;
        for (int i = 0; i < 64000; ++i) {
            resting_before += before.vram[i] > 64 && before.vram[i] < 128;
            resting_after += after.vram[i] > 64 && after.vram[i] < 128;
        }
        EXPECT_GT(resting_before, 0);
        EXPECT_LT(resting_after, resting_before);
        // A freshly scattered flake lights one pixel at most, so 300 flakes cannot light more than
        // 300.
        EXPECT_LE(snow_pixels(after), 300);
    }
}

}  // namespace
