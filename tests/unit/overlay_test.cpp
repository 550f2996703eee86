// SPDX-License-Identifier: MIT
// What the machine draws over a shown picture: the frame-rate line's
// figures from what it is told of each second, where its white lines go
// and which palette entry they take, and the notice's box at the top.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/frame_rate.h"
#include "platform/output/overlay.h"

namespace {

TEST(FrameRate, FiguresOfEachSecond) {
    struct Step {
        double at;       // wall seconds since the start
        int new_frames;  // serials handed over since the last step
        int repeats;     // serials already handed over, given again
        double waited;   // seconds waited since the last step
        bool changed;    // update() says the text changed
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"before a second is over, no figures",
         {{0.5, 20, 5, 0.3, false, "FPS: ..."}, {0.99, 10, 0, 0.1, false, "FPS: ..."}}},
        {"the second's frames and the share not waited",
         {{0.5, 20, 9, 0.4, false, "FPS: ..."},
          {1.0, 15, 3, 0.4, true, "FPS:  35.0\nLoad: 20.0%"}}},
        {"a late update: the figures per second of the time it spans",
         {{2.0, 70, 0, 0.5, true, "FPS:  35.0\nLoad: 75.0%"}}},
        {"the same figures again leave the text",
         {{1.0, 70, 0, 0.0, true, "FPS:  70.0\nLoad: 100.0%"},
          {2.0, 70, 0, 0.0, false, "FPS:  70.0\nLoad: 100.0%"},
          {3.0, 35, 0, 1.5, true, "FPS:  35.0\nLoad: 0.0%"}}},
        {"nothing new on show", {{1.0, 1, 69, 0.9, true, "FPS:  1.0\nLoad: 10.0%"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::FrameRateMeter meter;
        meter.start(100.0);
        uint64_t serial = 0;
        for (const Step& s : c.steps) {
            for (int i = 0; i < s.new_frames; ++i) meter.frame(++serial);
            for (int i = 0; i < s.repeats; ++i) meter.frame(serial);
            meter.waited(s.waited);
            EXPECT_EQ(meter.update(100.0 + s.at), s.changed) << s.at;
            EXPECT_EQ(meter.text(), s.text) << s.at;
        }
        meter.start(200.0);
        EXPECT_EQ(meter.text(), "FPS: ...") << "measured afresh";
    }
}

// A frame of colour 5 with entry 5 a mid grey and entry 9 used by one pixel.
pc::Frame grey_frame(bool white_entry) {
    pc::Frame f;
    std::memset(f.pixels, 5, sizeof f.pixels);
    f.pixels[0] = 9;
    for (int i = 0; i < 256; ++i) f.dac[i][0] = f.dac[i][1] = f.dac[i][2] = uint8_t(i % 60);
    if (white_entry) std::memset(f.dac[200], 63, 3);
    f.serial = 7;
    return f;
}

struct Bounds {
    int count = 0, left = 320, right = -1, top = 200, bottom = -1;
};

Bounds changed(const pc::Frame& before, const pc::Frame& after) {
    Bounds b;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (before.pixels[y * 320 + x] == after.pixels[y * 320 + x]) continue;
            ++b.count;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

int entries_changed(const pc::Frame& before, const pc::Frame& after) {
    int n = 0;
    for (int i = 0; i < 256; ++i) n += std::memcmp(before.dac[i], after.dac[i], 3) != 0;
    return n;
}

// The line's text at the bottom left, 4 pixels in and 5 above the bottom,
// lines 10 apart; its pixels all in one entry that shows white: one that
// already does, else the entry the picture uses least, made white.
TEST(Overlay, FrameRateLinesAtTheBottomLeftInWhite) {
    struct Case {
        bool white_entry;
        const char* text;
        int top;  // the first line's top row
        int width_chars;
    } cases[] = {
        {true, "FPS:  35.0\nLoad: 12.5%", 177, 11},
        {false, "FPS:  35.0\nLoad: 12.5%", 177, 11},
        {false, "FPS: ...", 187, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pc::Frame before = grey_frame(c.white_entry), after = before;
        pc::draw_corner_lines(after, c.text);
        Bounds b = changed(before, after);
        EXPECT_GT(b.count, 40);
        EXPECT_GE(b.left, 4);
        EXPECT_LT(b.left, 4 + 8);
        EXPECT_LT(b.right, 4 + 8 * c.width_chars);
        EXPECT_GE(b.top, c.top);
        EXPECT_LT(b.top, c.top + 8);
        EXPECT_LE(b.bottom, 200 - 5 - 1);
        EXPECT_EQ(after.serial, before.serial);
        int ink = -1;
        for (int i = 0; i < 64000; ++i) {
            if (after.pixels[i] == before.pixels[i]) continue;
            if (ink < 0) ink = after.pixels[i];
            EXPECT_EQ(after.pixels[i], ink) << "one entry for the text";
        }
        ASSERT_GE(ink, 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after.dac[ink][k], 63) << "white";
        if (c.white_entry) {
            EXPECT_EQ(ink, 200);
            EXPECT_EQ(entries_changed(before, after), 0) << "the palette as it was";
        } else {
            EXPECT_NE(ink, 5);
            EXPECT_NE(ink, 9) << "an entry the picture does not use";
            EXPECT_EQ(entries_changed(before, after), 1);
        }
    }
}

// The notice: one line in the box the keys are shown in, at the top
// (text rows 1 to 3), centred; the rest of the picture as it was.
TEST(Overlay, NoticeBoxAtTheTop) {
    pc::Frame before = grey_frame(false), after = before;
    std::string line = "no sound input: nothing to follow";
    pc::draw_notice(after, line);
    Bounds b = changed(before, after);
    int box_w = (int(line.size()) + 2) * 8;
    int left = (40 - int(line.size()) - 2) / 2 * 8;
    EXPECT_EQ(b.count, box_w * 24) << "the box covers its ground";
    EXPECT_EQ(b.left, left);
    EXPECT_EQ(b.right, left + box_w - 1);
    EXPECT_EQ(b.top, 8);
    EXPECT_EQ(b.bottom, 31);
    uint8_t ground = after.pixels[8 * 320 + left];
    EXPECT_EQ(after.dac[ground][0], 0);
    EXPECT_EQ(after.dac[ground][1], 0);
    EXPECT_EQ(after.dac[ground][2], 24);
    EXPECT_EQ(entries_changed(before, after), 2) << "dark blue and white";

    // A line wider than the frame is cut at its 38 columns.
    pc::Frame wide = before;
    pc::draw_notice(wide, std::string(60, 'x'));
    Bounds w = changed(before, wide);
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.right, 319);
}

}  // namespace
