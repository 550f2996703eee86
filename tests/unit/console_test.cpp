// SPDX-License-Identifier: MIT
// The text-mode console helpers on the emulated PC: the string builders, the
// BIOS cursor and character services, centred text and the framed box, read
// back from the cells of the text screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/devices/keyboard.h"
#include "platform/devices/text_screen.h"
#include "platform/hosts/term/text_mirror_plain.h"
#include "platform/machine/machine.h"
#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

// Each test calls the console helpers and then checks the emulated text screen's cells and cursor
// or the keyboard queue, not only return values. The fixture puts the machine into text mode 3
// before every test, and its helpers take 1-based columns and rows as the console calls do. The
// BIOS-style cursor readers count from 0, so expected positions there are one less.
class Console : public ::testing::Test {
  protected:
    void SetUp() override {
        // The page text of these runs is of no interest here.
        static std::FILE* sink = std::fopen("/dev/null", "w");
        // The sink is static, so one open file serves the mirrors of all the tests.
        pc::set_text_mirror(pc::make_plain_mirror(sink));
        set_video_mode(3);
    }
    // A cell holds the character in byte 0 and the attribute in byte 1.
    static uint8_t ch(int col, int row) { return pc::text_screen().cells[row - 1][col - 1][0]; }
    static uint8_t attr(int col, int row) { return pc::text_screen().cells[row - 1][col - 1][1]; }
    // Both ends are included; `to` below `from` gives an empty string, which the empty centred
    // text relies on.
    static std::string row_text(int row, int from, int to) {
        std::string s;
        for (int c = from; c <= to; ++c) s += char(ch(c, row));
        return s;
    }
    // Only characters change; the attributes stay as they were.
    static void fill_screen(char c) {
        for (auto& row : pc::text_screen().cells)
            for (auto& cell : row) cell[0] = uint8_t(c);
    }
};

TEST_F(Console, StringBuilders) {
    EXPECT_EQ(repeat_char(0, 'x'), "");
    EXPECT_EQ(repeat_char(-3, 'x'), "");
    EXPECT_EQ(repeat_char(3, '-'), "---");
    EXPECT_EQ(repeat_char(5, char(0xC4)), std::string(5, char(0xC4)));

    // Each input goes through both strippers. A lone \r or \n is dropped as well as a pair, so
    // "\r\na\rb\nc" comes out as "abc".
    struct Case {
        const char* in;
        std::string lines, no_a;
    } cases[] = {
        {"hello\r\n", "hello", "hello\r\n"},
        {"no breaks", "no breaks", "no breks"},
        {"\r\na\rb\nc", "abc", "\r\n\rb\nc"},
        {"aaaa", "aaaa", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip_newlines(c.in), c.lines) << c.in;
        EXPECT_EQ(strip_char(c.in, 'a'), c.no_a) << c.in;
    }
}

TEST_F(Console, StrippedStringsKeepAtMost255Characters) {
    std::string big(400, 'x');
    // A newline at every fourth place leaves 300 of the 400 characters, still over the limit.
    // Cutting the input to 255 first would leave only 191, so this shows that the limit counts
    // kept characters.
    for (int i = 0; i < 400; i += 4) big[size_t(i)] = '\n';
    EXPECT_EQ(strip_newlines(big.c_str()), std::string(255, 'x'));
    EXPECT_EQ(strip_char(std::string(300, 'y').c_str(), 'x'), std::string(255, 'y'));
}

TEST_F(Console, DigitTest) {
    struct Case {
        const char* text;
        int16_t expected;
    } cases[] = {{"", 1},   {"0042", 1}, {"9", 1}, {"12a", 0},
                 {" 7", 0}, {"-1", 0},   {"/", 0}, {":", 0}};
    // '/' and ':' sit just outside '0' to '9' in ASCII and catch a range that is off by one. Empty
    // text passes.
    for (const auto& c : cases)
        EXPECT_EQ(is_all_digits(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(Console, CenteredText) {
    struct Case {
        const char* text;
        int first, last;
    } cases[] = {{"12345", 38, 42}, {"0123456789", 35, 44}, {"0123456789A", 35, 45}, {"", 40, 39}};
    // Each case gets a row of its own, so text from an earlier one cannot fill the blanks checked
    // on either side.
    int16_t row = 3;
    for (const auto& c : cases) {
        console_set_attr(0x1E);
        center_text(c.text, row);
        // The first column is 40 less half the length, rounded down: 5 characters start at 38, and
        // both 10 and 11 start at 35.
        EXPECT_EQ(row_text(row, c.first, c.last), c.text);
        EXPECT_EQ(ch(c.first - 1, row), ' ') << c.text;
        EXPECT_EQ(ch(c.last + 1, row), ' ') << c.text;
        if (*c.text) {
            EXPECT_EQ(attr(c.first, row), 0x1E) << "the console colours apply";
        }
        ++row;
    }
}

TEST_F(Console, PutCellWritesGreyOnBlackWithoutMovingTheCursor) {
    // A colour other than grey on black is set first, so that 0x07 below proves put_cell ignores
    // it.
    console_set_attr(0x4F);
    set_cursor(7, 4);
    put_cell('Q');
    EXPECT_EQ(ch(7, 4), 'Q');
    EXPECT_EQ(attr(7, 4), 0x07);
    EXPECT_EQ(cursor_col(), 6);
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(ch(8, 4), ' ');
}

TEST_F(Console, CursorIsOneBasedInAndZeroBasedOut) {
    struct Case {
        int16_t col, row;
    } cases[] = {{1, 1}, {80, 25}, {40, 13}};
    for (const auto& c : cases) {
        set_cursor(c.col, c.row);
        EXPECT_EQ(cursor_col(), c.col - 1);
        EXPECT_EQ(cursor_row(), c.row - 1);
        int16_t col = 0, row = 0;
        console_where(&col, &row);
        EXPECT_EQ(col, c.col) << "console writes and the BIOS share the cursor";
        EXPECT_EQ(row, c.row);
    }
    set_cursor(5, 2);
    console_write("ab");
    // Two characters from column 5 leave the cursor at column 7, read back as 6.
    EXPECT_EQ(cursor_col(), 6);
    EXPECT_EQ(row_text(2, 5, 6), "ab");
}

TEST_F(Console, CursorShapes) {
    set_cursor_shape(3, 9);
    // The start line is in the high byte and the end line in the low one.
    EXPECT_EQ(pc::text_screen().cursor_shape, 0x0309);
    hide_cursor();
    EXPECT_EQ(pc::text_screen().cursor_shape, 0x2000);
    normal_cursor();
    EXPECT_EQ(pc::text_screen().cursor_shape, 0x0708);
}

TEST_F(Console, DoubleBoxInEitherCornerOrder) {
    for (bool reversed : {false, true}) {
        set_video_mode(3);
        // With every cell an 'x', a write outside the box shows, and so does an inside that was
        // not blanked.
        fill_screen('x');
        console_set_attr(0x1F);
        if (reversed) {
            text_box(20, 8, 10, 5, 2);
        } else {
            text_box(10, 5, 20, 8, 2);
        }
        // Columns 10 to 20 are 11 cells: two corners and 9 between them.
        std::string top = "\xC9" + std::string(9, '\xCD') + "\xBB";
        std::string mid = "\xBA" + std::string(9, ' ') + "\xBA";
        std::string bottom = "\xC8" + std::string(9, '\xCD') + "\xBC";
        EXPECT_EQ(row_text(5, 10, 20), top) << reversed;
        EXPECT_EQ(row_text(6, 10, 20), mid) << reversed;
        EXPECT_EQ(row_text(7, 10, 20), mid) << reversed;
        EXPECT_EQ(row_text(8, 10, 20), bottom) << reversed;
        for (int r = 5; r <= 8; ++r) {
            EXPECT_EQ(ch(9, r), 'x') << "nothing left of the box";
            EXPECT_EQ(ch(21, r), 'x') << "nothing right of the box";
            for (int c = 10; c <= 20; ++c) EXPECT_EQ(attr(c, r), 0x1F) << c << "," << r;
        }
        // The rows above and below are read one column wider on each side, to cover the diagonal
        // neighbours too.
        EXPECT_EQ(row_text(4, 9, 21), std::string(13, 'x'));
        EXPECT_EQ(row_text(9, 9, 21), std::string(13, 'x'));
    }
}

TEST_F(Console, SingleBoxTwoColumnsWide) {
    fill_screen('x');
    text_box(3, 2, 4, 5, 1);
    // At two columns wide the corners touch, with no horizontal line or inside between them. The
    // text read takes in one untouched column on each side.
    EXPECT_EQ(row_text(2, 2, 5), "x\xDA\xBFx");
    EXPECT_EQ(row_text(3, 2, 5), "x\xB3\xB3x");
    EXPECT_EQ(row_text(4, 2, 5), "x\xB3\xB3x");
    EXPECT_EQ(row_text(5, 2, 5), "x\xC0\xD9x");
    // The last write is the bottom-right corner, which leaves the cursor
    // just past it.
    EXPECT_EQ(cursor_col(), 4);
    EXPECT_EQ(cursor_row(), 4);
}

TEST_F(Console, WaitKeyLeavesTheKeyUnread) {
    // The scan code is in the high byte and the ASCII code, 0x61, in the low one, which is what
    // read_key gives back.
    pc::key_push(0x1E61);  // 'a'
    EXPECT_EQ(wait_key(), 1);
    // This has to come before read_key, which takes the key out of the queue.
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), 'a');
}

TEST_F(Console, WaitKeyReturnsAtTheEndOfInput) {
    // No key queued and no input to come: end of input counts as a key, in
    // text mode and on the graphics screen alike. Should it wait after all,
    // the time limit ends the run instead of letting it hang.
    pc::machine().schedule.set_time_limit(pc::now_ns() / 1e6 + 60000);
    for (int16_t mode : {3, 0x13}) {
        set_video_mode(mode);
        EXPECT_EQ(wait_key(), 1) << "mode " << mode;
    }
    // The limit was set on the shared machine, so it is put back to -1 here rather than left to
    // later tests.
    pc::machine().schedule.set_time_limit(-1);
}

}  // namespace
