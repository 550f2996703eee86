#pragma once
// What voidglide and crosswarp have in common, seen from outside: the star
// table they project, and the farewell box crosswarp borrows from voidglide.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/run.h"

namespace m13test {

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

}  // namespace m13test
