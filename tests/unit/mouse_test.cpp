// SPDX-License-Identifier: MIT
// The mouse driver at interrupt 0x33 and the toolkit's wrappers around it:
// the reset answer, the motion counters, the button bits and their order,
// the cursor position, limits and ratio, press records, disable.

#include <gtest/gtest.h>

#include "platform/devices/mouse_driver.h"
#include "toolkit/mouse.h"

namespace {

// Drives the emulated mouse from both ends: host calls report motion and buttons, and the tests
// read the result back through interrupt 0x33, either with raw registers or through the toolkit's
// wrappers. The driver keeps its counters, buttons, cursor and limits between calls and across
// tests, so each test starts with a reset and does not depend on the one before. Several reads
// clear what they report, which makes the order of calls inside a test matter.
pc::Regs driver(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.ax = function;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::int86(0x33, r);
    return r;
}

// Slow enough for the cursor never to move at double speed.
void slow_cursor() {
    // The largest int16_t value, a speed that the small motions in these tests do not reach.
    mouse_set_speed_threshold(32767);
}

TEST(MouseDriver, ResetAnswersPresentWithThreeButtons) {
    pc::Regs r = driver(0x00);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 3);
    int16_t status = 0, buttons = 0;
    mouse_detect(&status, &buttons);
    // The driver's 0xFFFF read as a signed 16-bit number is -1.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(buttons, 3);
}

TEST(MouseDriver, MotionCountersAreSignedSumsClearedOnReadAndOnReset) {
    mouse_reset();
    EXPECT_EQ(mouse_moved(), 0) << "untouched since the reset";

    pc::mouse_host_motion(3, -2);
    pc::mouse_host_motion(4, 1);
    int16_t dx = 0, dy = 0;
    mouse_motion(&dx, &dy);
    // 3 + 4 across and -2 + 1 down: the counters hold signed sums, not distances.
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -1);
    mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 0) << "reading clears the counters";
    EXPECT_EQ(dy, 0);

    struct Case {
        int moves[2][2];
        // 1 when either sum is nonzero, so a motion that is undone before the read counts as none:
        // 5 then -5 gives 0, but with 1 down added it gives 1.
        int16_t moved;
    } cases[] = {{{{3, -2}, {-3, 2}}, 0}, {{{5, 0}, {-5, 0}}, 0}, {{{0, 9}, {0, -9}}, 0},
                 {{{5, 0}, {-5, 1}}, 1},  {{{-1, 0}, {0, 0}}, 1}, {{{0, 0}, {0, 0}}, 0}};
    for (const auto& c : cases) {
        for (const auto& m : c.moves) pc::mouse_host_motion(m[0], m[1]);
        EXPECT_EQ(mouse_moved(), c.moved) << c.moves[0][0] << "," << c.moves[0][1] << " then "
                                          << c.moves[1][0] << "," << c.moves[1][1];
        EXPECT_EQ(mouse_moved(), 0) << "each movement is reported once";
    }

    // Left unread on purpose, so that only the reset can have cleared it.
    pc::mouse_host_motion(-6, 2);
    mouse_reset();
    EXPECT_EQ(mouse_moved(), 0) << "reset clears the counters";

    // Register 0x0B directly: CX and DX carry the signed counts.
    pc::mouse_host_motion(-300, 40);
    pc::Regs r = driver(0x0B);
    // The register is unsigned: -300 is held as 65236, and the cast brings the sign back.
    EXPECT_EQ(int16_t(r.cx), -300);
    EXPECT_EQ(int16_t(r.dx), 40);
}

TEST(MouseDriver, ButtonBitsAndTheWrappersOrder) {
    // Host buttons 0 left, 1 middle, 2 right; the driver's word has bit 0
    // left, bit 1 right, bit 2 middle; the wrapper hands back left, middle,
    // right.
    struct Case {
        int host;
        uint16_t bit;
        int16_t left, middle, right;
    } cases[] = {{0, 1, 1, 0, 0}, {1, 4, 0, 1, 0}, {2, 2, 0, 0, 1}};
    for (const auto& c : cases) {
        mouse_reset();
        // 9 is no valid answer, so a wrapper that leaves an output unwritten fails the sum below.
        int16_t l = 9, m = 9, r = 9;
        mouse_buttons(&l, &m, &r);
        EXPECT_EQ(l + m + r, 0) << "no button down sets all three to 0";
        EXPECT_EQ(mouse_button_down(), 0);

        pc::mouse_host_button(c.host, true);
        // Comparing the whole word also shows that no other button's bit is set.
        EXPECT_EQ(driver(0x03).bx, c.bit) << "host button " << c.host;
        mouse_buttons(&l, &m, &r);
        EXPECT_EQ(l, c.left) << "host button " << c.host;
        EXPECT_EQ(m, c.middle) << "host button " << c.host;
        EXPECT_EQ(r, c.right) << "host button " << c.host;
        EXPECT_EQ(mouse_button_down(), 1);
        EXPECT_EQ(mouse_moved(), 0) << "a press is no movement";

        pc::mouse_host_button(c.host, false);
        EXPECT_EQ(driver(0x03).bx, 0);
        EXPECT_EQ(mouse_button_down(), 0);
    }
    mouse_reset();
    pc::mouse_host_button(0, true);
    pc::mouse_host_button(2, true);
    // Left is bit 0 and right is bit 1, so both together read 1 + 2 = 3.
    EXPECT_EQ(driver(0x03).bx, 3);
    // Left is already down here; pressing it again must not need a second release. After these
    // four calls only the right button is still held, which leaves 2.
    pc::mouse_host_button(0, true);
    pc::mouse_host_button(0, false);
    pc::mouse_host_button(1, true);
    pc::mouse_host_button(1, false);
    EXPECT_EQ(driver(0x03).bx, 2) << "a press and release between reads leaves no trace";
    mouse_reset();
    EXPECT_EQ(mouse_button_down(), 0) << "reset forgets the buttons";
}

TEST(MouseDriver, CursorPositionFollowsTheRatioInsideTheLimits) {
    mouse_reset();
    slow_cursor();
    int16_t x = 0, y = 0;
    mouse_position(&x, &y);
    EXPECT_EQ(x, 320) << "reset centres the cursor";
    EXPECT_EQ(y, 100);
    int16_t col = 0, row = 0;
    mouse_text_cell(&col, &row);
    // Cells are 8 units wide and high and count from 1: 320 / 8 + 1 = 41, and 100 / 8 + 1 = 13
    // with the fraction dropped.
    EXPECT_EQ(col, 41);
    EXPECT_EQ(row, 13);

    // Default ratio: 8 mickeys per 8 units across, 16 per 8 units down.
    pc::mouse_host_motion(10, 10);
    // Across, 10 mickeys are 10 units; down, 10 * 8 / 16 = 5 units, from 100 to 105.
    EXPECT_EQ(mouse_x(), 330);
    EXPECT_EQ(mouse_y(), 105);
    // One mickey down is half a unit, so the remainder has to be carried to the next motion for
    // the two to add one unit.
    pc::mouse_host_motion(0, 1);
    pc::mouse_host_motion(0, 1);
    EXPECT_EQ(mouse_y(), 106) << "part-units add up";

    // Now 16 mickeys across and 4 down make 8 units: 4 * 8 / 16 = 2 and 1 * 8 / 4 = 2.
    mouse_set_ratio(16, 4);
    pc::mouse_host_motion(4, 1);
    EXPECT_EQ(mouse_x(), 332);
    EXPECT_EQ(mouse_y(), 108);

    mouse_move_to(100, 50);
    mouse_position(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    mouse_x_range(200, 10);  // either order
    mouse_y_range(20, 30);
    mouse_position(&x, &y);
    // 100 already lies within 10..200 and stays; only y, at 50, is above its new limit.
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 30) << "the cursor is pulled inside new limits";
    pc::mouse_host_motion(-5000, -5000);
    mouse_position(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    mouse_move_to(255, 255);
    mouse_position(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 30);
    mouse_text_cell(&col, &row);
    EXPECT_EQ(col, 26);
    EXPECT_EQ(row, 4);
}

TEST(MouseDriver, FastMotionMovesTheCursorDoubleButCountsPlainMickeys) {
    mouse_reset();
    mouse_set_speed_threshold(10);
    pc::mouse_host_motion(8, 0);  // 8 mickeys within 10 ms: 800 a second
    // Above the threshold the 8 units are doubled, 320 + 16 = 336, while the counter read below
    // still says 8.
    EXPECT_EQ(mouse_x(), 336);
    int16_t dx = 0, dy = 0;
    mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 8);
}

TEST(MouseDriver, PressRecordsCountAndPlaceEachButton) {
    mouse_reset();
    slow_cursor();
    int16_t x = -1, y = -1;
    EXPECT_EQ(mouse_press_info(0, &x, &y), 0);
    EXPECT_EQ(x, -1) << "no press leaves the places alone";

    // Wrapper and host both call the middle button 1; the raw driver call at the end of this test
    // calls it 2.
    pc::mouse_host_button(1, true);  // middle at the centre
    pc::mouse_host_button(1, false);
    pc::mouse_host_motion(8, 0);
    pc::mouse_host_button(1, true);
    EXPECT_EQ(mouse_press_info(0, &x, &y), 0) << "the left button was not pressed";
    EXPECT_EQ(mouse_press_info(1, &x, &y), 2);
    // The second press came after the cursor moved 8 units right from 320.
    EXPECT_EQ(x, 328) << "where the last press was";
    EXPECT_EQ(y, 100);
    EXPECT_EQ(mouse_press_info(1, &x, &y), 0) << "the count clears when read";
    EXPECT_EQ(mouse_press_info(7, &x, &y), 0);

    // Releases are counted apart from presses, so reading the press record has not cleared this
    // one. The single release happened before the motion, hence 320, and ax is 4 because the
    // second press is still held.
    pc::Regs r = driver(0x06, 2);  // release record of the driver's button 2, the middle
    EXPECT_EQ(r.ax, 4) << "the middle button is down";
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 320);
}

TEST(MouseDriver, DisableStopsTheDriverUntilReset) {
    mouse_reset();
    EXPECT_EQ(mouse_disable(), 1);
    // Neither this motion nor the press below may reach the counters or the button word while the
    // driver is disabled.
    pc::mouse_host_motion(5, 5);
    pc::mouse_host_button(0, true);
    EXPECT_EQ(mouse_moved(), 0);
    EXPECT_EQ(mouse_button_down(), 0);
    mouse_reset();
    pc::mouse_host_motion(5, 5);
    EXPECT_EQ(mouse_moved(), 1);
}

TEST(MouseDriver, ShowHideLightPenAndHandlerExchange) {
    mouse_reset();
    EXPECT_EQ(pc::mouse_driver_state().cursor_level, -1) << "hidden after reset";
    mouse_show();
    mouse_show();
    // The level goes up with a show and down with a hide, and 0 is its ceiling. From there two
    // hides lead to -2 and one show to -1, still hidden.
    EXPECT_EQ(pc::mouse_driver_state().cursor_level, 0) << "show stops at visible";
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_EQ(pc::mouse_driver_state().cursor_level, -1) << "two hides need two shows";

    mouse_lightpen_off();
    EXPECT_FALSE(pc::mouse_driver_state().light_pen);
    mouse_lightpen_on();
    EXPECT_TRUE(pc::mouse_driver_state().light_pen);

    // Starting at 9 proves that the zeros below were written by the exchange.
    uint16_t mask = 9, handler = 9;
    mouse_swap_handler(0x0006, 0x1234, &mask, &handler);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(handler, 0);
    // The exchange hands back the previous pair, so this call both reads what the first one stored
    // and removes it again.
    mouse_swap_handler(0, 0, &mask, &handler);
    EXPECT_EQ(mask, 0x0006);
    EXPECT_EQ(handler, 0x1234);
}

}  // namespace
