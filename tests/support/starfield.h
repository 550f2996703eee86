// SPDX-License-Identifier: MIT
#pragma once
// What voidglide and crosswarp have in common, seen from outside: the star
// table they project, the keys that set the flight within the same limits,
// and the farewell box crosswarp borrows from voidglide.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run.h"

namespace m13test {

// A whole screen of palette indices, row by row.
using Picture = std::vector<uint8_t>;

struct FieldStar {
    int x, y, z;
};

// A star coordinate on the screen, in the programs' 16-bit arithmetic.
inline int project(int v, int zoom, int z, int centre) {
    return int16_t(int16_t(v * zoom) / z + centre);
}

// The farewell box left on the text screen: rows 1..9, columns 1..68, white
// on blue, TITLE in light green after the corner in row 1, and column 69
// left black.
inline void expect_farewell_box(const TextDump& text, const std::string& title) {
    std::string top = text.row_text(1);
    int n = int(title.size());
    EXPECT_EQ(top.substr(0, 3), "\xDA\xC4[");
    EXPECT_EQ(top.substr(3, size_t(n)), title);
    EXPECT_EQ(top.substr(size_t(3 + n), 2), "]\xC4");
    EXPECT_EQ(top[67], '\xBF');
    EXPECT_EQ(text.row_text(9)[0], '\xC0');
    EXPECT_EQ(text.row_text(9)[67], '\xD9');
    for (int c = 4; c <= 3 + n; ++c)
        EXPECT_EQ(text.cells[0][c - 1][1], 0x1A) << "title, column " << c;
    EXPECT_EQ(text.cells[0][0][1], 0x1F) << "white on blue border";
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(text.cells[r - 1][68][1] >> 4, 0) << "column 69 stays black";
}

// Keys pressed one a poll from poll 1 (each name so many times), and whether
// the field then stands still: every velocity is back at 0.
struct StillCase {
    std::vector<std::pair<std::string, int>> keys;
    bool still;
    const char* what;
};

// The speed and drift limits both flights have: + and - stop at 10 and -10,
// the arrows at -3 and 3. Each case stops the flight with - first or brings
// the speed back to 0, so that only the limit under test decides.
inline std::vector<StillCase> speed_and_drift_limits() {
    return {
        {{{"+", 15}, {"-", 10}}, true, "+ stops at 10"},
        {{{"+", 15}, {"-", 9}}, false, "+ reaches 10"},
        {{{"-", 15}, {"+", 10}}, true, "- stops at -10"},
        {{{"-", 15}, {"+", 9}}, false, "- reaches -10"},
        {{{"-", 1}, {"Left", 5}, {"Right", 3}}, true, "Left stops at -3"},
        {{{"-", 1}, {"Left", 5}, {"Right", 2}}, false, "Left reaches -3"},
        {{{"-", 1}, {"Right", 5}, {"Left", 3}}, true, "Right stops at 3"},
        {{{"-", 1}, {"Up", 5}, {"Down", 3}}, true, "Up stops at -3"},
        {{{"-", 1}, {"Down", 5}, {"Up", 3}}, true, "Down stops at 3"},
        {{{"-", 1}, {"Down", 5}, {"Up", 2}}, false, "Down reaches 3"},
    };
}

// Runs PROGRAM with each case's keys: the field stands still exactly when two
// snapshots ten frames apart, two frames after the keys, are the same.
inline void expect_still_after_keys(const std::string& program,
                                    const std::vector<StillCase>& cases) {
    for (const auto& c : cases) {
        Keys k;
        for (const auto& [name, times] : c.keys) k.key(name, times);
        std::string a = "p" + std::to_string(k.poll + 2), b = "p" + std::to_string(k.poll + 12);
        auto run = run_program(program, {"--snap=" + a + "," + b, k.input()});
        EXPECT_EQ(run.status, 0) << program << " " << c.what << run.err;
        bool still = snapshot(run, a).vram == snapshot(run, b).vram;
        EXPECT_EQ(still, c.still) << program << " " << c.what;
    }
}

// The zoom keys on a field stopped by - at poll 1: 130 presses of , stop at
// 255, 300 of . stop at 1, and 127 of , take it back to 128, where the screen
// is what it was before the zoom keys. `picture` is the still field at a zoom.
inline void expect_zoom_keys_clamp(const std::string& program,
                                   const std::function<Picture(int zoom)>& picture) {
    Keys k;
    k.key("-").key(",", 130).at(140).key(".", 300).at(445).key(",", 127);
    auto run = run_program(program, {"--snap=p2,p139,p444,p580", k.input()});
    EXPECT_EQ(run.status, 0) << program << run.err;
    EXPECT_EQ(snapshot(run, "p139").vram, picture(255))
        << program << ": 130 presses of , stop at 255";
    EXPECT_EQ(snapshot(run, "p444").vram, picture(1)) << program << ": 300 presses of . stop at 1";
    // Each press cleared the old picture: nothing of another zoom is left.
    EXPECT_EQ(snapshot(run, "p580").vram, snapshot(run, "p2").vram)
        << program << ": 127 presses of , back to 128";
}

// PROGRAM ended by Esc at poll 40: status 0, the farewell box with TITLE on
// the text screen and the cursor at column 1 of ROW.
inline void expect_farewell_on_esc(const std::string& program, const std::string& title, int row) {
    auto run = run_program(program, {"--input=p40 key Esc"});
    EXPECT_EQ(run.status, 0) << program << run.err;
    TextDump text;
    ASSERT_TRUE(load_text_dump(run.dir + "/text.bin", text)) << program;
    expect_farewell_box(text, title);
    EXPECT_EQ(text.col, 1) << program;
    EXPECT_EQ(text.row, row) << program;
}

}  // namespace m13test
