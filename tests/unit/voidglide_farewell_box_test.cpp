// SPDX-License-Identifier: MIT
// The farewell box called on its own: the colours and cursor it leaves for
// whatever the program does next, and that it never waits for a key.

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/devices/text_screen.h"
#include "platform/hosts/term/text_mirror_plain.h"
#include "platform/machine/machine.h"
#include "toolkit/display.h"
#include "voidglide/farewell_box.h"

namespace {

TEST(FarewellBoxAlone, FinalCursorAndColoursWithoutWaiting) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    pc::set_text_mirror(pc::make_plain_mirror(sink));
    struct Case {
        FarewellVariant variant;
        int col, row;  // 0-based
        uint8_t attr;
    } cases[] = {{FarewellVariant::voidglide, 0, 8, 0x1F},
                 {FarewellVariant::crosswarp, 0, 9, 0x07}};
    for (const auto& c : cases) {
        set_video_mode(3);
        uint64_t polls = pc::machine().clock.polls;
        farewell_box(c.variant);
        const pc::TextScreen& t = pc::text_screen();
        EXPECT_EQ(t.col, c.col);
        EXPECT_EQ(t.row, c.row);
        EXPECT_EQ(t.attr, c.attr);
        EXPECT_EQ(pc::machine().clock.polls, polls) << "no keyboard poll, so no wait for a key";
        // The title and the bottom credit sit exactly in their gaps.
        EXPECT_EQ(t.cells[0][2][0], '[');
        EXPECT_NE(t.cells[0][3][0], ' ');
        int close = c.variant == FarewellVariant::voidglide ? 32 : 33;
        EXPECT_NE(t.cells[0][close - 1][0], ' ');
        EXPECT_EQ(t.cells[0][close][0], ']');
        EXPECT_EQ(t.cells[8][47][0], '[');
        EXPECT_NE(t.cells[8][48][0], ' ');
        EXPECT_NE(t.cells[8][64][0], ' ');
        EXPECT_EQ(t.cells[8][65][0], ']');
    }
}

}  // namespace
