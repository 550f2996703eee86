// SPDX-License-Identifier: MIT
// Where the picture sits in the window and how its rows spread over the
// window's pixels, and the scaler that draws it that way into a window
// surface, updating only what changed.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/scaler.h"

namespace {

using pc::PictureFit;

struct LayoutCase {
    int w, h;
    PictureFit fit;
    pc::PictureRect rect;
    int step_x, step_y;
    bool blend_x, blend_y;
};

TEST(WindowLayout, RectangleAndStepsForEachWindowSizeAndMode) {
    const LayoutCase cases[] = {
        // fit: the largest 4:3 rectangle, centred.
        {960, 720, PictureFit::Fit, {0, 0, 960, 720}, 3, 3, false, true},
        {1280, 1024, PictureFit::Fit, {0, 32, 1280, 960}, 4, 4, false, true},
        {1600, 1200, PictureFit::Fit, {0, 0, 1600, 1200}, 5, 6, false, false},
        {900, 400, PictureFit::Fit, {183, 0, 533, 400}, 1, 2, true, false},
        {1920, 1080, PictureFit::Fit, {240, 0, 1440, 1080}, 4, 5, true, true},
        {320, 240, PictureFit::Fit, {0, 0, 320, 240}, 1, 1, false, true},
        // A screen saver's small preview: narrower than the source.
        {200, 150, PictureFit::Fit, {0, 0, 200, 150}, 1, 1, false, false},
        // integer: whole blocks kx by ky, ky between kx and 1.5 kx.
        {960, 720, PictureFit::Integer, {0, 60, 960, 600}, 3, 3, false, false},
        {1280, 1024, PictureFit::Integer, {0, 12, 1280, 1000}, 4, 5, false, false},
        {1600, 1200, PictureFit::Integer, {0, 0, 1600, 1200}, 5, 6, false, false},
        {1920, 1080, PictureFit::Integer, {160, 40, 1600, 1000}, 5, 5, false, false},
        {640, 480, PictureFit::Integer, {0, 40, 640, 400}, 2, 2, false, false},
        // Smaller than one block: as fit.
        {300, 200, PictureFit::Integer, {17, 0, 266, 200}, 1, 1, false, false},
        // stretch: the whole window.
        {1000, 500, PictureFit::Stretch, {0, 0, 1000, 500}, 3, 2, true, true},
        {960, 720, PictureFit::Stretch, {0, 0, 960, 720}, 3, 3, false, true},
    };
    for (const LayoutCase& c : cases) {
        pc::PictureLayout l = pc::picture_layout(c.w, c.h, c.fit);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << int(c.fit));
        EXPECT_EQ(l.rect.x, c.rect.x);
        EXPECT_EQ(l.rect.y, c.rect.y);
        EXPECT_EQ(l.rect.w, c.rect.w);
        EXPECT_EQ(l.rect.h, c.rect.h);
        EXPECT_EQ(l.step_x, c.step_x);
        EXPECT_EQ(l.step_y, c.step_y);
        EXPECT_EQ(l.blend_x, c.blend_x);
        EXPECT_EQ(l.blend_y, c.blend_y);
        if (c.fit == PictureFit::Fit && c.w >= 320) {
            // 4:3 to the pixel.
            EXPECT_LE(std::abs(l.rect.w * 3 - l.rect.h * 4), 4);
        }
    }
}

// Each source row (or column) covers the same share of the output, to the
// 256th of a pixel: out / in output pixels, its whole pixels plus blended
// edges. Nearest-pixel scaling would give 3 rows to some and 4 to others at
// 720 / 200.
TEST(WindowLayout, EverySourceRowCoversTheSameHeight) {
    const std::pair<int, int> axes[] = {{200, 720},  {200, 960}, {320, 533}, {200, 1000},
                                        {320, 1440}, {200, 200}, {200, 600}, {320, 1280}};
    for (auto [in, out] : axes) {
        SCOPED_TRACE(testing::Message() << in << " -> " << out);
        std::vector<pc::Tap> taps = pc::axis_taps(in, out);
        ASSERT_EQ(int(taps.size()), out);
        std::vector<int> cover(size_t(in), 0);
        int blended = 0;
        for (int d = 0; d < out; ++d) {
            const pc::Tap& t = taps[size_t(d)];
            ASSERT_GE(t.a, 0);
            ASSERT_LT(t.a + (t.weight ? 1 : 0), in);
            ASSERT_GE(t.weight, 0);
            ASSERT_LT(t.weight, 256);
            // In order down the picture.
            if (d > 0) {
                EXPECT_GE(t.a, taps[size_t(d - 1)].a);
            }
            cover[size_t(t.a)] += 256 - t.weight;
            if (t.weight) {
                cover[size_t(t.a + 1)] += t.weight;
                ++blended;
            }
        }
        double want = 256.0 * out / in;
        for (int s = 0; s < in; ++s) EXPECT_NEAR(cover[size_t(s)], want, 1.01) << "source " << s;
        // Whole multiples need no blend at all.
        if (out % in == 0) {
            EXPECT_EQ(blended, 0);
        }
    }
}

TEST(WindowLayout, NarrowerThanTheSourceShowsEvenlySpacedPixels) {
    std::vector<pc::Tap> taps = pc::axis_taps(320, 200);
    ASSERT_EQ(taps.size(), 200u);
    for (int d = 0; d < 200; ++d) {
        EXPECT_EQ(taps[size_t(d)].weight, 0);
        EXPECT_EQ(taps[size_t(d)].a, (2 * d + 1) * 320 / 400);
    }
}

// A frame of random pixels and palette, and a second that differs from it
// in a few small patches.
void fill(pc::Frame& f, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& p : f.pixels) p = uint8_t(rng() % 7);
    for (auto& c : f.dac)
        for (auto& v : c) v = uint8_t(rng() % 64);
}

struct Surface {
    int w, h;
    std::vector<uint32_t> px;
    Surface(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0xDEADBEEF) {}
};

// Every pixel that differs from `before` lies in one of the rectangles.
void expect_changes_sent(const std::vector<uint32_t>& before, const Surface& after,
                         const std::vector<pc::PictureRect>& rects) {
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x) {
            size_t i = size_t(y) * size_t(after.w) + size_t(x);
            if (before[i] == after.px[i]) continue;
            bool inside = false;
            for (const pc::PictureRect& r : rects)
                inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            ASSERT_TRUE(inside) << "changed pixel " << x << "," << y << " not sent";
        }
}

// Scaler `a`, set up for `l`, draws `one` into `s`, then `two`: the result
// is checked against a full draw of `two`; `before` is the surface between
// the two, `first` what the first draw sent; returns what the second sent.
std::vector<pc::PictureRect> update(pc::PictureScaler& a, const pc::PictureLayout& l, Surface& s,
                                    const pc::Frame& one, const pc::Frame& two,
                                    std::vector<uint32_t>& before,
                                    std::vector<pc::PictureRect>& first) {
    Surface fresh(s.w, s.h);
    pc::PictureScaler b;
    a.configure(l, s.w, s.h, 16, 8, 0);
    b.configure(l, s.w, s.h, 16, 8, 0);
    a.draw(one, s.px.data(), s.w * 4, false, first);
    before = s.px;
    std::vector<pc::PictureRect> rects, full;
    a.draw(two, s.px.data(), s.w * 4, false, rects);
    b.draw(two, fresh.px.data(), s.w * 4, false, full);
    EXPECT_EQ(s.px, fresh.px) << "the update differs from a full draw";
    return rects;
}

TEST(PictureScaler, UpdatesOnlyWhatChangedAndMatchesAFullDraw) {
    struct Case {
        int w, h;
        PictureFit fit;
    } cases[] = {{960, 720, PictureFit::Fit},      {1280, 1024, PictureFit::Fit},
                 {900, 400, PictureFit::Fit},      {640, 480, PictureFit::Integer},
                 {1000, 500, PictureFit::Stretch}, {200, 150, PictureFit::Fit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << int(c.fit));
        pc::PictureLayout l = pc::picture_layout(c.w, c.h, c.fit);
        pc::Frame one, two;
        fill(one, 1);
        two = one;
        // Patches: a pixel at a corner, a short run, a column stripe.
        two.pixels[0] = 6 - two.pixels[0] % 7;
        for (int x = 100; x < 110; ++x) two.pixels[120 * 320 + x] ^= 1;
        for (int y = 30; y < 60; ++y) two.pixels[y * 320 + 319] ^= 2;

        Surface incremental(c.w, c.h);
        pc::PictureScaler a;
        std::vector<uint32_t> before;
        std::vector<pc::PictureRect> first,
            rects = update(a, l, incremental, one, two, before, first);
        ASSERT_EQ(first.size(), 1u);  // the first draw is the whole window
        EXPECT_EQ(first[0].w, c.w);
        EXPECT_EQ(first[0].h, c.h);

        // Every pixel that changed lies in a rectangle that was sent, and
        // the rectangles are a small part of the window.
        long area = 0;
        for (const pc::PictureRect& r : rects) area += long(r.w) * r.h;
        EXPECT_LT(area, long(c.w) * c.h / 4);
        expect_changes_sent(before, incremental, rects);

        // A new palette redraws all of the picture.
        pc::Frame three = two;
        three.dac[1][0] ^= 1;
        rects.clear();
        a.draw(three, incremental.px.data(), c.w * 4, false, rects);
        area = 0;
        for (const pc::PictureRect& r : rects) area += long(r.w) * r.h;
        EXPECT_GE(area, long(l.rect.w) * l.rect.h);
    }
}

TEST(PictureScaler, BarsAreBlackAndPixelsInsideAreThePalette) {
    pc::PictureLayout l = pc::picture_layout(1280, 1024, PictureFit::Fit);
    pc::Frame f;
    std::memset(f.pixels, 5, sizeof f.pixels);
    f.dac[5][0] = 63;
    f.dac[5][1] = 32;
    f.dac[5][2] = 1;
    Surface s(1280, 1024);
    pc::PictureScaler sc;
    sc.configure(l, 1280, 1024, 16, 8, 0);
    std::vector<pc::PictureRect> rects;
    sc.draw(f, s.px.data(), 1280 * 4, false, rects);
    EXPECT_EQ(s.px[0], 0u);                        // bar above
    EXPECT_EQ(s.px[1023 * 1280 + 1279], 0u);       // bar below
    EXPECT_EQ(s.px[500 * 1280 + 640], 0xFF8204u);  // 63 -> 255, 32 -> 130, 1 -> 4
    // One colour everywhere: the blended rows are that colour too.
    for (int y = 32; y < 992; ++y) ASSERT_EQ(s.px[size_t(y) * 1280 + 7], 0xFF8204u) << y;
}

TEST(PictureScaler, TheRectanglesSentFollowScatteredChanges) {
    // Stars all over a black sky: 300 single pixels change. What is sent
    // is a few output pixels around each (its scaled block and the blended
    // edge), never the rows between them, and every changed pixel is in it.
    struct Case {
        int w, h;
    } cases[] = {{960, 720}, {1920, 1440}, {1280, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        pc::PictureLayout l = pc::picture_layout(c.w, c.h, PictureFit::Fit);
        pc::Frame sky;
        std::memset(sky.pixels, 0, sizeof sky.pixels);
        for (int i = 0; i < 256; ++i)
            sky.dac[i][0] = sky.dac[i][1] = sky.dac[i][2] = uint8_t(i / 4);
        pc::Frame stars = sky;
        std::mt19937 rng(7);
        for (int i = 0; i < 300; ++i) stars.pixels[rng() % 64000] = uint8_t(100 + i % 100);
        Surface s(c.w, c.h);
        pc::PictureScaler a;
        std::vector<uint32_t> before;
        std::vector<pc::PictureRect> first, rects = update(a, l, s, sky, stars, before, first);
        // A source pixel covers (w / 320 + 1) x (h / 200 + 1) output pixels
        // at most; a rectangle may take in about 1024 pixels more.
        long block = long(c.w / 320 + 2) * (c.h / 200 + 2);
        long area = 0;
        for (const pc::PictureRect& r : rects) area += long(r.w) * r.h;
        EXPECT_LE(area, 300 * (block + 1024)) << rects.size() << " rectangles";
        EXPECT_LT(area, long(l.rect.w) * l.rect.h / 4);
        expect_changes_sent(before, s, rects);
    }
}

}  // namespace
