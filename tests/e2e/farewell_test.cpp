// SPDX-License-Identifier: MIT
// The farewell box of voidglide and crosswarp through the real binaries,
// headless: every cell of the text screen they leave (characters and
// colours; the rest of the screen untouched), where the cursor ends, and the
// plain lines on standard output.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run.h"

namespace {

constexpr uint8_t kBox = 0x1F;    // white on blue
constexpr uint8_t kTitle = 0x1A;  // light green on blue

struct Screen {
    uint8_t cells[25][80][2];
    Screen() {
        for (auto& row : cells)
            for (auto& cell : row) {
                cell[0] = ' ';
                cell[1] = 0x07;
            }
    }
    void put(int col, int row, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            cells[row - 1][col - 1 + int(i)][0] = uint8_t(text[i]);
            cells[row - 1][col - 1 + int(i)][1] = attr;
        }
    }
};

// The box as it must stand: the frame and its text at their places; the
// four credit lines are checked for place and colour only.
Screen expected_box(int title_gap, const std::string& title) {
    Screen s;
    std::string h(1, char(0xC4));
    std::string top = "\xDA" + h + "[" + std::string(size_t(title_gap), ' ') + "]";
    while (top.size() < 67) top += h;
    s.put(1, 1, top + "\xBF", kBox);
    for (int r = 2; r <= 8; ++r) s.put(1, r, "\xB3" + std::string(66, ' ') + "\xB3", kBox);
    std::string bottom = "\xC0";
    for (int i = 0; i < 46; ++i) bottom += h;
    s.put(1, 9, bottom + "[" + std::string(17, ' ') + "]" + h + "\xD9", kBox);
    s.put(4, 1, title, kTitle);
    s.put(2, 3, " If you like this program and want to see more programs like", kBox);
    s.put(2, 4, "  this, write me!  All comments, questions, donations, etc.", kBox);
    s.put(2, 5, "   can be directed to:", kBox);
    return s;
}

struct Variant {
    const char* program;
    int title_gap;
    const char* title;
    int col, row;  // final cursor, 1-based
};

const Variant kVariants[] = {
    {"voidglide", 29, "Thanks for using Voidglide 4!", 1, 9},
    {"crosswarp", 30, "Thanks for using this program!", 1, 10},
};

TEST(FarewellBox, EveryCellOfBothVariants) {
    for (const Variant& v : kVariants) {
        auto run = m13test::run_program(v.program, {"--input=p3 key Esc"});
        ASSERT_EQ(run.status, 0) << v.program << run.err;
        m13test::TextDump text;
        ASSERT_TRUE(m13test::load_text_dump(run.dir + "/text.bin", text)) << v.program;
        Screen want = expected_box(v.title_gap, v.title);
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) {
                const uint8_t* got = text.cells[r - 1][c - 1];
                const uint8_t* exp = want.cells[r - 1][c - 1];
                bool credit =
                    (r == 9 && c >= 49 && c <= 65) || (r >= 6 && r <= 8 && c >= 20 && c <= 67);
                if (credit) {
                    // The credits' wording is free; their places and colours are not.
                    uint8_t colour = r == 9 ? kTitle : kBox;
                    EXPECT_EQ(got[1], colour) << v.program << " credit cell " << c << "," << r;
                    if (r == 9 && (c == 49 || c == 65)) {
                        EXPECT_NE(got[0], ' ')
                            << v.program << " the credit fills its gap, column " << c;
                    }
                    continue;
                }
                EXPECT_EQ(got[0], exp[0]) << v.program << " character at " << c << "," << r;
                EXPECT_EQ(got[1], exp[1]) << v.program << " colour at " << c << "," << r;
            }
        }
        for (int r = 6; r <= 8; ++r)
            EXPECT_NE(text.cells[r - 1][19][0], ' ')
                << v.program << " credit line at column 20, row " << r;
        EXPECT_EQ(text.col, v.col) << v.program;
        EXPECT_EQ(text.row, v.row) << v.program;
    }
}

TEST(FarewellBox, PlainLinesWhenOutputIsNoTerminal) {
    for (const Variant& v : kVariants) {
        auto run = m13test::run_program(v.program, {"--input=p3 key Esc"});
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << v.program;
        std::string top = "┌─[" + std::string(v.title) + "]";
        EXPECT_EQ(run.out.rfind(top, 0), 0u) << v.program << ":\n" << run.out;
        // Nine lines of the box, then the end of the page.
        size_t lines = 0;
        for (char c : run.out) lines += c == '\n';
        EXPECT_EQ(lines, 9u) << v.program << ":\n" << run.out;
        EXPECT_NE(run.out.find("\n│ If you like this program"), std::string::npos) << v.program;
        EXPECT_NE(run.out.find("\n└──────────────────────────────────────────────["),
                  std::string::npos);
    }
}

}  // namespace
