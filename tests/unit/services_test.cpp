// SPDX-License-Identifier: MIT
// Keyboard, console, timing and standard-library services as the programs
// rely on them.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/devices/keyboard.h"
#include "platform/devices/text_screen.h"
#include "platform/machine/machine.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

TEST(Services, RandomSequenceIsTheReferenceGenerator) {
    dos::srand(1);
    const int first[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
    for (int expected : first) EXPECT_EQ(dos::rand(), expected);
    // Seeding again restarts the sequence, so random_below draws 16838 once more. It scales that
    // by the range instead of taking a remainder: 16838 * 320 / 32768 is 164, where 16838 % 320
    // would be 198.
    dos::srand(1);
    EXPECT_EQ(random_below(320), 16838 * 320 / 32768);
    for (int i = 0; i < 1000; ++i) {
        int32_t r = random_below(63);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 63);
    }
    EXPECT_EQ(random_below(0), 0);
}

// Leading blanks and one sign are accepted, and digits must follow the sign at once, so "- 5" is
// 0. Reading stops at the first other character. 4294967297 is 2^32 + 1 and keeps its low 32 bits,
// 1.
TEST(Services, NumberConversion) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"  -12a", -12}, {"word", 0}, {"", 0},          {"+7", 7},        {"0042", 42},
                 {"- 5", 0},      {"90", 90},  {"65536", 65536}, {"4294967297", 1}};
    for (const auto& c : cases) EXPECT_EQ(dos::atol(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(int16_t(dos::atol("65537")), 1) << "programs keep the low 16 bits";
    EXPECT_EQ(int16_t(dos::atol("-32769")), 32767);
}

TEST(Services, ExtendedKeysReadAsZeroThenScanCode) {
    // A pushed key has its scan code in the high byte and its character in the low byte. A zero
    // character takes two reads, 0 and then 0x48; Esc has the character 0x1B and takes one read,
    // 27.
    pc::key_push(0x4800);  // Up
    pc::key_push(0x011B);  // Esc
    ASSERT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(key_waiting(), 1) << "the scan code is still waiting";
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_EQ(read_key(), 27);
}

TEST(Services, KeyboardBufferHoldsFifteenKeys) {
    set_video_mode(0x13);
    while (key_waiting()) read_key();
    // The buffer must be empty first, or older keys would take some of the 15 places. Of the 20
    // pushed, 'a' to 'o' stay and the last five are dropped; none overwrites an earlier key.
    for (int i = 0; i < 20; ++i) pc::key_push(uint16_t('a' + i));
    int n = 0;
    while (key_waiting()) {
        EXPECT_EQ(read_key(), 'a' + n);
        ++n;
    }
    EXPECT_EQ(n, 15);
}

TEST(Services, WaitAdvancesVirtualTimeOnly) {
    double before = pc::virtual_ms();
    wait_ms(0);
    EXPECT_EQ(pc::virtual_ms(), before);
    wait_ms(250);
    EXPECT_NEAR(pc::virtual_ms() - before, 250.0, 0.01);
}

TEST(Services, ConsoleTeletypeRules) {
    set_video_mode(3);
    // Console positions are column, row and count from 1, while cells are indexed row, column from
    // 0. Row 25 is therefore cells[24], and its text is in cells[23] after the scroll.
    console_goto(1, 25);
    console_write("last");
    console_write("\r\n");
    int16_t col = 0, row = 0;
    console_where(&col, &row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 25);
    EXPECT_EQ(pc::text_screen().cells[23][0][0], 'l') << "the screen scrolled up one row";
    EXPECT_EQ(pc::text_screen().cells[24][0][0], ' ');

    set_video_mode(3);
    console_set_attr(0x1F);
    console_goto(79, 2);
    // "a" and "b" fill columns 79 and 80, "c" goes to column 1 of row 3, and the cursor ends on
    // column 2.
    console_write("abc");
    console_where(&col, &row);
    EXPECT_EQ(row, 3) << "writing past column 80 wraps";
    EXPECT_EQ(col, 2);
    EXPECT_EQ(pc::text_screen().cells[1][78][0], 'a');
    EXPECT_EQ(pc::text_screen().cells[1][78][1], 0x1F);
    EXPECT_EQ(pc::text_screen().cells[2][0][0], 'c');

    console_goto(5, 10);
    // "x" leaves the cursor at column 6; the line feed changes only the row, so "y" lands at
    // column 6 of row 11, which is cells[10][5].
    console_write("x\ny");
    console_where(&col, &row);
    EXPECT_EQ(pc::text_screen().cells[10][5][0], 'y') << "a line feed does not return";
    EXPECT_EQ(row, 11);
}

TEST(Services, PrintfEndsLinesAsDosDoes) {
    set_video_mode(3);
    dos::printf("Fireworks: %d\n", 3);
    dos::printf("next");
    EXPECT_EQ(pc::text_screen().cells[0][11][0], '3');
    EXPECT_EQ(pc::text_screen().cells[1][0][0], 'n') << "\\n returned to column 1";
}

TEST(Services, TextCellsCopyOutAndBack) {
    set_video_mode(3);
    console_set_attr(0x4E);
    console_write("hello");
    // 80 x 25 cells of two bytes each, the character first and then its attribute.
    uint8_t cells[4000];
    read_text_cells({1, 1, 80, 25}, cells);
    EXPECT_EQ(cells[0], 'h');
    EXPECT_EQ(cells[1], 0x4E);
    set_video_mode(3);
    write_text_cells({1, 1, 80, 25}, cells);
    EXPECT_EQ(pc::text_screen().cells[0][4][0], 'o');
    EXPECT_EQ(pc::text_screen().cells[0][4][1], 0x4E);
}

TEST(Services, ConsoleTextOnTheGraphicsScreen) {
    set_video_mode(0x13);
    // The fill uses 9 so that untouched pixels differ from both the letter's 7 and the
    // background's 0. Column 2, row 3 is the 8 x 8 cell starting at pixel (8, 16).
    fill_box(0, 0, 319, 199, 9);
    console_goto(2, 3);
    dos::printf("A ");
    int glyph = 0, blank = 0;
    for (int y = 16; y < 24; ++y)
        for (int x = 8; x < 16; ++x) {
            int c = get_pixel(int16_t(x), int16_t(y));
            EXPECT_TRUE(c == 7 || c == 0) << x << "," << y;
            glyph += c == 7;
        }
    for (int y = 16; y < 24; ++y)
        for (int x = 16; x < 24; ++x) blank += get_pixel(int16_t(x), int16_t(y)) == 0;
    EXPECT_GT(glyph, 8) << "the letter is drawn in index 7";
    EXPECT_EQ(blank, 64) << "a blank paints its cell with index 0";
    EXPECT_EQ(get_pixel(7, 16), 9) << "neighbouring pixels untouched";
}

TEST(Services, RetraceWaitEndsAtTheStartOfARefresh) {
    set_video_mode(0x13);
    for (int i = 0; i < 3; ++i) {
        wait_retrace();
        double t = pc::now_ns();
        double phase = std::fmod(t, pc::kRetracePeriodNs);
        EXPECT_LT(phase, 20000.0) << "returns within a few port reads of the retrace start";
    }
    // The last wait returned just after a retrace began. Another must last a whole period and not
    // return at once within the same retrace.
    double a = pc::now_ns();
    wait_retrace();
    EXPECT_NEAR(pc::now_ns() - a, pc::kRetracePeriodNs, 20000.0);
}

}  // namespace

namespace {

TEST(Services, WaitingForAKeyTakesTheNextScriptedOne) {
    // A program blocked in read_key does not poll, so a scripted key meant
    // for a later poll is the one it gets, rather than waiting for ever.
    set_video_mode(3);
    while (key_waiting() && !pc::input_exhausted()) read_key();
    pc::Machine& m = pc::machine();
    pc::InputEvent ev;
    ev.when.kind = pc::When::Poll;
    // Counted from the current number of polls, because the machine's clock is shared and may
    // already have advanced.
    ev.when.poll = m.clock.polls + 1000;
    ev.key = 'q';
    m.schedule.add(ev);
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(read_key(), 13) << "then the end of input answers Enter";
}

}  // namespace
