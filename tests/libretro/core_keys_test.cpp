// SPDX-License-Identifier: MIT
// The core's key table on the shared key rules: the frontend's key events
// (RETROK_ code, the character typed, the modifiers) as a user makes them,
// to the BIOS key word the program reads or the machine's Pause.

#include "platform/hosts/libretro/core_keys.h"

#include <gtest/gtest.h>
#include <libretro.h>

namespace {

using pc::keys::Action;

TEST(CoreKeyTable, KeyEventsThroughTheTable) {
    struct Case {
        const char* what;
        unsigned code;
        uint32_t character;
        uint16_t modifiers;
        Action action;
        uint16_t word;
    } cases[] = {
        {"Esc", RETROK_ESCAPE, 27, 0, Action::Key, 0x011B},
        {"Enter", RETROK_RETURN, 13, 0, Action::Key, 0x1C0D},
        {"keypad Enter", RETROK_KP_ENTER, 0, 0, Action::Key, 0x1C0D},
        {"Tab", RETROK_TAB, 9, 0, Action::Key, 0x0F09},
        {"Shift+Tab", RETROK_TAB, 0, RETROKMOD_SHIFT, Action::Key, 0x0F00},
        {"Up", RETROK_UP, 0, 0, Action::Key, 0x4800},
        {"Ctrl+Left", RETROK_LEFT, 0, RETROKMOD_CTRL, Action::Key, 0x4B00},
        {"PgDn", RETROK_PAGEDOWN, 0, 0, Action::Key, 0x5100},
        {"F1, the machine's key help", RETROK_F1, 0, 0, Action::Key, 0x3B00},
        // Full screen and screenshots are the frontend's: the PC's keys.
        {"F11", RETROK_F11, 0, 0, Action::Key, 0x8500},
        {"Alt+Enter", RETROK_RETURN, 13, RETROKMOD_ALT, Action::Key, 0x1C0D},
        {"F12", RETROK_F12, 0, 0, Action::Key, 0x8600},
        {"Pause", RETROK_PAUSE, 0, 0, Action::Pause, 0},
        {"a typed", RETROK_a, 'a', 0, Action::Key, 'a'},
        {"A typed with Shift", RETROK_a, 'A', RETROKMOD_SHIFT, Action::Key, 'A'},
        {"+ typed", RETROK_PLUS, '+', RETROKMOD_SHIFT, Action::Key, '+'},
        {"+ typed in an event of its own", RETROK_UNKNOWN, '+', 0, Action::Key, '+'},
        {"Space", RETROK_SPACE, ' ', 0, Action::Key, 0x3920},
        {"Ctrl+A", RETROK_a, 1, RETROKMOD_CTRL, Action::Key, 1},
        {"Ctrl+Z", RETROK_z, 0, RETROKMOD_CTRL, Action::Key, 26},
        {"Alt+X", RETROK_x, 'x', RETROKMOD_ALT, Action::Key, 0x2D00},
        {"Alt+0", RETROK_0, '0', RETROKMOD_ALT, Action::Key, 0x8100},
        {"Ctrl with no letter types nothing", RETROK_PLUS, '+', RETROKMOD_CTRL, Action::None, 0},
        {"a key whose character comes on its own", RETROK_x, 0, 0, Action::None, 0},
        {"Shift alone", RETROK_LSHIFT, 0, RETROKMOD_SHIFT, Action::None, 0},
    };
    for (const Case& c : cases) {
        pc::keys::Translation t = pc::retro::translate_key(c.code, c.character, c.modifiers);
        EXPECT_EQ(t.action, c.action) << c.what;
        EXPECT_EQ(t.word, c.word) << c.what;
    }
}

}  // namespace
