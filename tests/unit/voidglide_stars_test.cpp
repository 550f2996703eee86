// SPDX-License-Identifier: MIT
// One frame of voidglide's stars on small fixtures: what a star may erase and
// where it may draw, and where the three respawns put a star.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/run.h"
#include "toolkit/display.h"
#include "toolkit/services.h"
#include "voidglide/voidglide.h"

namespace {

using m13test::Rand;

class VoidglideStars : public ::testing::Test {
  protected:
    Star stars[STAR_COUNT];
    FlightState view;
    void SetUp() override {
        set_video_mode(0x13);
        start_flight(view);
        view.vel_z = 0;
        // Everyone else waits below the screen's bottom edge and never moves
        // into view in these few frames.
        for (auto& s : stars) s = Star{0, 100, 10};
        dos::srand(1);
    }
    static int lit() {
        int n = 0;
        for (int i = 0; i < SCREEN_BYTES; ++i) n += video_memory[i] != 0;
        return n;
    }
};

TEST_F(VoidglideStars, LitPixelsOutsideTheStarColoursAreLeftAlone) {
    stars[0] = Star{0, 0, 128};   // (160, 100), colour 31
    stars[1] = Star{64, 0, 128};  // (224, 100)
    put_pixel(160, 100, 100);
    put_pixel(224, 100, 0);
    move_stars(stars, view);
    EXPECT_EQ(get_pixel(160, 100), 100) << "neither erased nor drawn over";
    EXPECT_EQ(get_pixel(224, 100), 31);
    EXPECT_EQ(lit(), 2);
}

TEST_F(VoidglideStars, FirstStarOnAPixelKeepsIt) {
    // Both reach (180, 100) in the first frame, from different places.
    view.vel_z = 1;
    stars[0] = Star{10, 0, 65};   // to depth 64: colour 47
    stars[1] = Star{20, 0, 129};  // from (179, 100) to depth 128: colour 31
    for (int i = 2; i < STAR_COUNT; ++i) stars[i] = Star{0, 100, 100};
    move_stars(stars, view);
    EXPECT_EQ(get_pixel(180, 100), 47);
    EXPECT_EQ(lit(), 1) << "the second star is not drawn";
    // Next frame the second star's erase clears the first one's pixel before
    // the second draws itself there.
    move_stars(stars, view);
    EXPECT_EQ(get_pixel(180, 100), 63 - 127 / 4);
    EXPECT_EQ(lit(), 1);
}

TEST_F(VoidglideStars, RespawnsAndTheirRandomDraws) {
    struct Case {
        const char* what;
        Star start;
        int16_t vx, vy, vz;
        Star (*expect)(Rand&);
    } cases[] = {
        {"past the side",
         {158, 5, 40},
         -3,
         0,
         0,
         [](Rand& r) {
             int16_t y = int16_t(r.R(200) - 99);
             return Star{-158, y, int16_t(r.R(255) + 1)};
         }},
        {"past the bottom",
         {7, 99, 40},
         0,
         -2,
         0,
         [](Rand& r) {
             int16_t x = int16_t(r.R(320) - 159);
             return Star{x, -99, int16_t(r.R(255) + 1)};
         }},
        {"receding past 255",
         {7, 5, 253},
         0,
         0,
         -3,
         [](Rand& r) {
             int16_t x = int16_t(r.R(320) - 159);
             return Star{x, int16_t(r.R(200) - 99), 3};
         }},
        {"past the viewer",
         {7, 5, 2},
         0,
         0,
         4,
         [](Rand& r) {
             int16_t x = int16_t(r.R(320) - 159);
             return Star{x, int16_t(r.R(200) - 99), 254};
         }},
        // Depth is tested first, and its new x is always on the field.
        {"past the viewer and the side",
         {160, 5, 1},
         -1,
         0,
         1,
         [](Rand& r) {
             int16_t x = int16_t(r.R(320) - 159);
             return Star{x, int16_t(r.R(200) - 99), 255};
         }},
        {"standing still",
         {7, 5, 1},
         0,
         0,
         0,
         [](Rand&) {
             return Star{7, 5, 1};
         }},
    };
    for (const auto& c : cases) {
        SetUp();
        stars[0] = c.start;
        view.vel_x = c.vx;
        view.vel_y = c.vy;
        view.vel_z = c.vz;
        move_stars(stars, view);
        Rand r;
        Star want = c.expect(r);
        EXPECT_EQ(stars[0].x, want.x) << c.what;
        EXPECT_EQ(stars[0].y, want.y) << c.what;
        EXPECT_EQ(stars[0].z, want.z) << c.what;
    }
}

TEST_F(VoidglideStars, ProjectionWrapsTheProductAtHighZoom) {
    EXPECT_EQ(project(128, 255, 255, 160), 288);
    EXPECT_EQ(project(150, 255, 254, 160), 53) << "38250 wraps to -27286";
    EXPECT_EQ(project(-150, 255, 1, 160), 27446) << "-38250 wraps to 27286";
    EXPECT_EQ(project(-7, 128, 2, 100), -448 + 100) << "division truncates toward zero";
    EXPECT_EQ(project(-1, 1, 2, 100), 100);
}

}  // namespace
