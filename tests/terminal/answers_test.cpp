// SPDX-License-Identifier: MIT
// The terminal's answers to what it can show, as a real terminal may give
// them: at once, after the wait, cut short, huge, never, with values no
// screen can have. The answers that come in time choose the picture; the
// others are swallowed and never taken as keys (the program goes on until
// Esc is typed); values from the terminal are held to what a screen can be.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/support/fake_term.h"
#include "tests/support/term_answers.h"

namespace {

using m13test::FakeTerm;

const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kCell = "\x1b[6;20;10t";
const std::string kSixelAttributes = "\x1b[?62;4c";

enum class Kind { Kitty, Sixel, Cells };

const char* name(Kind k) {
    return k == Kind::Kitty ? "kitty" : k == Kind::Sixel ? "sixel" : "cells";
}

// The kind the picture came in, from what was drawn after `from`.
Kind drawn(const std::string& seen, size_t from) {
    if (seen.find("\x1b_Ga=T", from) != std::string::npos) return Kind::Kitty;
    if (seen.find("\x1bP0;1;0q", from) != std::string::npos) return Kind::Sixel;
    return Kind::Cells;
}

// The largest width and height of the sixel images drawn ("1;1;W;H).
void largest_sixel(const std::string& seen, int& w, int& h) {
    w = h = 0;
    for (size_t at = seen.find("q\"1;1;"); at != std::string::npos;
         at = seen.find("q\"1;1;", at + 1)) {
        int iw = 0, ih = 0;
        if (std::sscanf(seen.c_str() + at, "q\"1;1;%d;%d", &iw, &ih) == 2) {
            w = std::max(w, iw);
            h = std::max(h, ih);
        }
    }
}

TEST(TerminalAnswers, ChooseThePictureOrAreSwallowed) {
    const std::string huge_graphics = m13test::huge_graphics_answer(1 << 20);
    const std::string many_attributes = m13test::huge_attributes_answer(100000);
    struct Case {
        const char* what;
        std::string answer;
        int after_ms;  // after the last query
        Kind kind;
        std::string more = {};  // the rest of it,
        int more_after_ms = 0;  // this much later
    };
    const Case cases[] = {
        {"at once", kKittyOk + kCell + kSixelAttributes, 0, Kind::Kitty},
        {"at once, no graphics", kCell + kSixelAttributes, 0, Kind::Sixel},
        {"after the wait", kKittyOk + kCell + kSixelAttributes, 500, Kind::Cells},
        {"after the wait, cut in two", "\x1b_Gi=31;O", 500, Kind::Cells,
         "K\x1b\\" + kCell + kSixelAttributes, 300},
        {"cut short by the next answer", "\x1b_Gi=31;OK" + kCell + kSixelAttributes, 0,
         Kind::Sixel},
        {"cut short, nothing after", "\x1b_Gi=31;OK", 0, Kind::Cells},
        {"attributes cut short", kCell + "\x1b[?62;4", 0, Kind::Cells},
        // Begun within the wait, ended after it: read whole.
        {"the graphics answer in two parts", "\x1b_Gi=31;", 100, Kind::Kitty,
         "OK\x1b\\" + kCell + kSixelAttributes, 150},
        {"a huge graphics answer", huge_graphics + kSixelAttributes, 0, Kind::Cells},
        {"huge attributes", kCell + many_attributes, 0, Kind::Cells},
        {"never", "", 0, Kind::Cells},
    };
    for (const Case& c : cases) {
        FakeTerm t("fireworks", {"5", "90", "--term"}, {.cols = 100, .rows = 30});
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.read_until("\x1b[c", 10)) << c.what << ": no queries";
        size_t asked = t.seen().size();
        if (c.after_ms) usleep(useconds_t(c.after_ms) * 1000);
        t.type(c.answer);
        if (!c.more.empty()) {
            usleep(useconds_t(c.more_after_ms) * 1000);
            t.type(c.more);
        }
        t.read_for(1.0);
        EXPECT_NE(t.state(), 0) << c.what << ": the answer ended the program";
        EXPECT_STREQ(name(drawn(t.seen(), asked)), name(c.kind)) << c.what;
        t.type("\x1b");
        m13test::Ended e = t.wait_end(10);
        EXPECT_FALSE(e.hung) << c.what << ": Esc did not end it";
        EXPECT_EQ(e.exit_code, 0) << c.what;
    }
}

TEST(TerminalAnswers, SizesHeldToWhatAScreenCanBe) {
    struct Case {
        const char* what;
        std::string answer;
        int width_px, height_px;  // told to the kernel
    };
    const Case cases[] = {
        {"a cell of 2000000000 pixels", "\x1b[6;2000000000;2000000000t" + kSixelAttributes, 0, 0},
        {"a cell of 20000 x 10000", "\x1b[6;10000;20000t" + kSixelAttributes, 0, 0},
        {"a window of 2000000000 pixels", "\x1b[4;2000000000;2000000000t" + kSixelAttributes, 0, 0},
        {"the kernel's 65535 x 65535 pixels", kSixelAttributes, 65535, 65535},
    };
    for (const Case& c : cases) {
        FakeTerm t("fireworks", {"5", "90", "--term"},
                   {.cols = 100, .rows = 30, .width_px = c.width_px, .height_px = c.height_px});
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.read_until("\x1b[c", 10)) << c.what << ": no queries";
        size_t asked = t.seen().size();
        t.type(c.answer);
        t.read_for(1.0);
        EXPECT_NE(t.state(), 0) << c.what << ": the program ended";
        EXPECT_STREQ(name(drawn(t.seen(), asked)), "sixel") << c.what;
        int w = 0, h = 0;
        largest_sixel(t.seen().substr(asked), w, h);
        EXPECT_GT(w, 0) << c.what;
        EXPECT_LE(w, 8192) << c.what << ": wider than a screen";
        EXPECT_LE(h, 8192) << c.what << ": taller than a screen";
        t.type("\x1b");
        m13test::Ended e = t.wait_end(10);
        EXPECT_FALSE(e.hung) << c.what;
        EXPECT_EQ(e.exit_code, 0) << c.what;
    }
}

}  // namespace
