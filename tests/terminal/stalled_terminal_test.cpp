// SPDX-License-Identifier: MIT
// A terminal that stops reading (a stalled link) while the picture is up:
// every way out still ends the run, by the signal or with the program's own
// status, and the terminal's settings are given back although the bytes of
// the way back cannot all go out.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "tests/support/fake_term.h"

namespace {

using m13test::FakeTerm;

TEST(StalledTerminal, EveryWayOutEnds) {
    struct Case {
        const char* what;
        std::vector<int> signals;  // sent in turn; none: Esc is typed
        int signal;                // what it dies of, 0: exits
        const char* picture;
    };
    const Case cases[] = {
        {"SIGTERM", {SIGTERM}, SIGTERM, "kitty"},
        {"SIGHUP", {SIGHUP}, SIGHUP, "sixel"},
        {"SIGTERM twice", {SIGTERM, SIGTERM}, SIGTERM, "kitty"},
        {"Esc", {}, 0, "kitty"},
        {"Esc", {}, 0, "halfblocks"},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.what) + ", " + c.picture;
        FakeTerm t("fireworks", {"5", "90", "--term", std::string("--term-picture=") + c.picture},
                   {.cols = 100, .rows = 30, .width_px = 1000, .height_px = 600});
        ASSERT_TRUE(t.started());
        termios before = t.settings();
        ASSERT_TRUE(t.read_until("\x1b[?1049h", 10)) << what << ": no picture";
        t.read_for(0.5);
        // From here on nothing is read: the terminal fills and stays full.
        ASSERT_TRUE(t.stall(10)) << what << ": the terminal never filled";
        termios during = t.settings();
        EXPECT_FALSE(during.c_lflag & ICANON) << what << ": not in raw mode";
        if (c.signals.empty()) {
            t.type("\x1b");
        } else {
            for (int sig : c.signals) {
                t.signal(sig);
                usleep(100000);
            }
        }
        m13test::Ended e = t.wait_end(10, false);
        EXPECT_FALSE(e.hung) << what << ": still running 10 s after";
        if (e.hung) continue;
        EXPECT_EQ(e.signal, c.signal) << what;
        if (c.signal == 0) {
            EXPECT_EQ(e.exit_code, 0) << what;
        }
        termios after = t.settings();
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO))
            << what << ": the terminal's settings are not given back";
    }
}

}  // namespace
