// SPDX-License-Identifier: MIT
// The picture under job control on a terminal of the test's own: started
// in the background, a program sends the terminal nothing, no query either
// (the answers would land in the shell's input), until it is brought to the
// foreground; stopped while half an image is sent, it ends what was cut,
// removes its images and modes and leaves the alternate screen, and once
// continued it draws anew without sending the rest of the cut image.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "tests/support/fake_term.h"

namespace {

using m13test::FakeTerm;

const std::string kPictureOn = "\x1b[?1049h";
const std::string kPictureOff = "\x1b[?1049l";
const std::string kAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;4c";

TEST(BackgroundAndStops, NothingIsSentFromTheBackground) {
    FakeTerm t("snow", {"--term"}, {.cols = 100, .rows = 30, .background = true});
    ASSERT_TRUE(t.started());
    t.read_for(1.5);
    EXPECT_NE(t.state(), 0) << "it ended in the background";
    EXPECT_EQ(t.seen().find("\x1b[c"), std::string::npos) << "queries sent from the background";
    EXPECT_EQ(t.seen().find("\x1b_G"), std::string::npos) << "queries sent from the background";
    EXPECT_EQ(t.seen().find(kPictureOn), std::string::npos) << "drawn in the background";
    // In the foreground it asks, and draws what the answers choose.
    size_t before = t.seen().size();
    t.foreground();
    ASSERT_TRUE(t.read_until("\x1b[c", 10, before)) << "no queries in the foreground";
    t.type(kAnswers);
    EXPECT_TRUE(t.read_until("\x1b_Ga=T", 10, before)) << "no kitty picture in the foreground";
    t.type("\x1b");
    m13test::Ended e = t.wait_end(10);
    EXPECT_FALSE(e.hung);
    EXPECT_EQ(e.exit_code, 0);
}

// What the terminal was sent from `from` to `to` that is not an escape
// sequence (CSI or a string ended in ST): what it would show as text.
std::string text_between(const std::string& s, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to;) {
        if (s[i] == '\x1b' && i + 1 < to && s[i + 1] == '[') {
            size_t j = i + 2;
            while (j < to && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
            i = j + 1;
        } else if (s[i] == '\x1b' && i + 1 < to && (s[i + 1] == '_' || s[i + 1] == 'P')) {
            size_t j = s.find("\x1b\\", i + 2);
            i = j == std::string::npos || j >= to ? to : j + 2;
        } else {
            text += s[i++];
        }
    }
    return text;
}

TEST(BackgroundAndStops, AnImageCutByAStopIsNeverText) {
    struct Case {
        const char* picture;
        std::string image;    // how an image begins
        std::string removal;  // what takes the kind's images or modes away
    };
    const Case cases[] = {
        {"kitty", "\x1b_Ga=T", "\x1b_Ga=d,d=I,q=2,i=1313\x1b\\"},
        {"sixel", "\x1bP0;1;0q", "\x1b[?80r"},
    };
    for (const Case& c : cases) {
        FakeTerm t("snow", {"2500", "--term", std::string("--term-picture=") + c.picture},
                   {.cols = 200, .rows = 60, .width_px = 2000, .height_px = 1200});
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.read_until("\x1b[c", 10)) << c.picture;
        t.type(kAnswers);
        ASSERT_TRUE(t.read_until(c.image, 10)) << c.picture << ": no image";
        // The terminal stops taking the picture, so that a frame is cut.
        ASSERT_TRUE(t.stall(10)) << c.picture;
        t.signal(SIGTSTP);
        size_t stalled = t.seen().size();
        ASSERT_TRUE(t.read_until(kPictureOff, 10, stalled)) << c.picture << ": the stop";
        for (int i = 0; i < 200 && t.state() != 'T'; ++i) t.read_for(0.01);
        ASSERT_EQ(t.state(), 'T') << c.picture << ": not stopped";
        const std::string& s = t.seen();
        size_t off = s.rfind(kPictureOff);
        size_t last_image = s.rfind(c.image, off);
        ASSERT_NE(last_image, std::string::npos);
        // At the stop: what was cut ended, the images removed, then the
        // alternate screen left.
        size_t cut_end = s.find("\x18\x1b\\", last_image);
        EXPECT_LT(cut_end, off) << c.picture << ": the cut image is not ended at the stop";
        size_t removed = s.find(c.removal, last_image);
        EXPECT_LT(removed, off) << c.picture << ": the images are not removed at the stop";
        t.read_for(0.5);
        EXPECT_EQ(t.seen().size(), off + kPictureOff.size())
            << c.picture << ": written while stopped";
        // Continued in the foreground: the picture drawn anew, with no part
        // of the cut image before it.
        size_t stopped_at = t.seen().size();
        t.foreground();
        ASSERT_TRUE(t.read_until(kPictureOn, 10, stopped_at))
            << c.picture << ": no picture after fg";
        ASSERT_TRUE(t.read_until(c.image, 10, stopped_at)) << c.picture << ": not drawn after fg";
        size_t on = t.seen().find(kPictureOn, stopped_at);
        size_t redraw = t.seen().find("\x1b[2J", on);
        std::string text = text_between(t.seen(), stopped_at, redraw);
        EXPECT_EQ(text.size(), 0u)
            << c.picture
            << ": shown as text before the picture: " << testing::PrintToString(text.substr(0, 60));
        t.type("\x1b");
        m13test::Ended e = t.wait_end(10);
        EXPECT_FALSE(e.hung) << c.picture;
        EXPECT_EQ(e.exit_code, 0) << c.picture;
    }
}

}  // namespace
