// SPDX-License-Identifier: MIT
// One flake's frame on a hand-made screen: the falling step with its sway,
// wind and wrap, the three slides of the resting step, support, melting,
// freezing and the grey levels that are never clamped.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "snow/snow.h"
#include "toolkit/display.h"

namespace {

constexpr int16_t SHELF = 150;   // a platform colour: solid
constexpr int16_t FALLING = 60;  // a falling flake's colour: not solid

class SnowFlake : public ::testing::Test {
  protected:
    void SetUp() override {
        set_video_mode(0x13);
        flakes = new FlakeTable();
    }
    void TearDown() override { delete flakes; }

    // Record 0 at (x, y), drawn as it would be after its last update.
    void place(int16_t x, int16_t y, bool resting, int16_t life = 100, int16_t shade = 62) {
        FlakeTable& f = *flakes;
        f.x[0] = x;
        f.y[0] = y;
        f.life[0] = life;
        f.sway_index[0] = 6;  // the table's 0: no sway for a while
        f.sway_timer[0] = 0;
        f.step_timer[0] = 0;
        f.sway[0] = 0;
        f.shade[0] = shade;
        f.loose[0] = 0;
        put_pixel(x, y, resting ? shade + 64 : shade);
    }
    void step(int16_t wind = 0, int16_t chill = 100) { update_flake(*flakes, 0, wind, chill); }
    void shelf(int16_t x1, int16_t x2, int16_t y) {
        for (int16_t x = x1; x <= x2; ++x) put_pixel(x, y, SHELF);
    }
    void expect_respawned(int16_t chill = 100) {
        const FlakeTable& f = *flakes;
        EXPECT_EQ(f.y[0], 0);
        EXPECT_GE(f.x[0], 0);
        EXPECT_LE(f.x[0], 318);
        EXPECT_GE(f.life[0], chill);
        EXPECT_LE(f.life[0], chill + 4);
        EXPECT_GE(f.shade[0], 58);
        EXPECT_LE(f.shade[0], 63);
        EXPECT_EQ(f.loose[0], 0);
        EXPECT_EQ(f.sway[0], 0);
        EXPECT_EQ(f.step_timer[0], 0);
    }

    FlakeTable* flakes = nullptr;
};

TEST_F(SnowFlake, FallsOneRowIntoFreeOrNonSolidPixels) {
    for (int16_t below : {0, 1, 58, 64}) {
        SCOPED_TRACE(below);
        set_video_mode(0x13);
        place(100, 50, false);
        put_pixel(100, 51, below);
        step();
        EXPECT_EQ(flakes->y[0], 51);
        EXPECT_EQ(get_pixel(100, 51), 62) << "drawn in its shade over what was there";
        EXPECT_EQ(get_pixel(100, 50), 0) << "its old pixel is erased";
    }
}

TEST_F(SnowFlake, FallingWrapsAtTheSideEdges) {
    struct Case {
        int16_t x, wind, expected;
    } cases[] = {{319, 1, 0}, {318, 2, 0}, {0, -1, 319}, {1, -2, 319}, {160, 2, 162}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.wind));
        set_video_mode(0x13);
        place(c.x, 20, false);
        step(c.wind);
        EXPECT_EQ(flakes->x[0], c.expected);
        EXPECT_EQ(flakes->y[0], 21);
        EXPECT_EQ(get_pixel(c.expected, 21), 62);
    }
}

TEST_F(SnowFlake, WindIntoSolidKeepsThePlaceButTheTimersRun) {
    place(100, 50, false);
    flakes->sway_timer[0] = 4;
    flakes->sway_index[0] = 0;
    put_pixel(102, 51, SHELF);
    step(2);
    EXPECT_EQ(flakes->x[0], 100);
    EXPECT_EQ(flakes->y[0], 50);
    EXPECT_EQ(get_pixel(100, 50), 62);
    EXPECT_EQ(flakes->sway_timer[0], 0);
    EXPECT_EQ(flakes->sway[0], 2) << "the new sway value is kept";
    EXPECT_EQ(flakes->sway_index[0], 1);
}

TEST_F(SnowFlake, SwayNetsToNothingOverItsPeriod) {
    // From each phase of the table, after the value in use has run out, the
    // next 35 falling frames bring the flake back to its column.
    for (int16_t index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        set_video_mode(0x13);
        place(160, 0, false);
        flakes->sway_index[0] = index;
        for (int i = 0; i < 9; ++i) step();  // values taken in frames 5 and 10
        int16_t x0 = flakes->x[0];
        int16_t low = x0, high = x0;
        for (int i = 0; i < 35; ++i) {
            step();
            low = std::min(low, flakes->x[0]);
            high = std::max(high, flakes->x[0]);
        }
        EXPECT_EQ(flakes->x[0], x0);
        EXPECT_GT(high - low, 0) << "it did sway";
        EXPECT_LE(high - low, 4);
    }
}

TEST_F(SnowFlake, SlidesTriedInOrderFromWhereThePreviousLeft) {
    // Down-right, then down, then down-left: three rows in one step, one
    // grey level darker and two frames longer lasting for the step.
    place(100, 50, true, 100, 62);
    put_pixel(100, 51, SHELF);  // blocks the fall: the flake rests
    step();
    const FlakeTable& f = *flakes;
    EXPECT_EQ(f.x[0], 100);
    EXPECT_EQ(f.y[0], 53);
    EXPECT_EQ(f.shade[0], 61);
    EXPECT_EQ(f.life[0], 101);
    EXPECT_EQ(get_pixel(100, 53), 61 + 64);
    EXPECT_EQ(get_pixel(100, 50), 0);
}

TEST_F(SnowFlake, DownLeftAtColumnZeroWrapsWithoutDarkening) {
    // The down-left test at column 0 reads (319, y) by the linear offset; the
    // flake lands on (319, y + 1), and the wrap cancels the slide's cost.
    place(0, 50, true, 100, 62);
    shelf(0, 1, 51);
    step();
    EXPECT_EQ(flakes->x[0], 319);
    EXPECT_EQ(flakes->y[0], 51);
    EXPECT_EQ(flakes->shade[0], 62);
    EXPECT_EQ(flakes->life[0], 99);
    EXPECT_EQ(get_pixel(319, 51), 62 + 64);

    // With (319, y) taken, the flake at column 0 stays on its support.
    set_video_mode(0x13);
    place(0, 50, true, 100, 62);
    shelf(0, 1, 51);
    put_pixel(319, 50, SHELF);
    step();
    EXPECT_EQ(flakes->x[0], 0);
    EXPECT_EQ(flakes->y[0], 50);
}

TEST_F(SnowFlake, RestingOutcomes) {
    // A flake on a shelf with life, support and neighbours as given.
    struct Case {
        const char* what;
        int16_t life;
        int16_t below_left, below, below_right;  // the three pixels below
        int16_t above, left, right;              // its neighbours
        bool stays_drawn, respawned;
        int16_t loose;
    } cases[] = {
        {"rests untouched", 10, SHELF, SHELF, SHELF, 0, 0, 0, true, false, 0},
        {"melts", 0, SHELF, SHELF, SHELF, 0, 0, 0, false, true, 0},
        {"freezes under snow", 10, SHELF, SHELF, SHELF, 120, 0, 0, true, true, 0},
        {"freezes beside a flake", 10, SHELF, SHELF, SHELF, 0, FALLING, 0, true, true, 0},
        {"freezes beside a shelf", 10, SHELF, SHELF, SHELF, 0, 0, SHELF, true, true, 0},
        {"64 beside below is support", 0, 64, SHELF, 64, 0, 0, 0, false, true, 0},
        {"loose on a falling flake", 0, SHELF, SHELF, FALLING, 0, 0, 0, true, false, 1},
        {"loose does not freeze", 10, FALLING, SHELF, SHELF, 120, 0, 0, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_video_mode(0x13);
        place(100, 50, true, c.life, 62);
        put_pixel(99, 51, c.below_left);
        put_pixel(100, 51, c.below);
        put_pixel(101, 51, c.below_right);
        put_pixel(100, 49, c.above);
        put_pixel(99, 50, c.left);
        put_pixel(101, 50, c.right);
        step();
        EXPECT_EQ(get_pixel(100, 50), c.stays_drawn ? 62 + 64 : 0);
        if (c.respawned) {
            expect_respawned();
        } else {
            EXPECT_EQ(flakes->x[0], 100);
            EXPECT_EQ(flakes->y[0], 50);
            EXPECT_EQ(flakes->life[0], c.life - 1);
            EXPECT_EQ(flakes->loose[0], c.loose);
        }
    }
}

TEST_F(SnowFlake, BottomRowIsFullSupport) {
    place(100, 199, true, 5, 62);
    step();
    EXPECT_EQ(flakes->loose[0], 0);
    EXPECT_EQ(flakes->y[0], 199);
    EXPECT_EQ(flakes->life[0], 4);
    EXPECT_EQ(get_pixel(100, 199), 62 + 64);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(get_pixel(100, 199), 0) << "melted when its life ran out";
    expect_respawned();
}

TEST_F(SnowFlake, RespawnTakesTheCurrentChill) {
    place(100, 199, true, 0, 62);
    step(0, -3);
    expect_respawned(-3);
}

TEST_F(SnowFlake, GreyLevelsAreNeverClamped) {
    // Shade 0 rests in colour 64: support for others, but not solid.
    place(100, 50, true, 100, 0);
    put_pixel(100, 51, SHELF);
    put_pixel(99, 51, SHELF);
    put_pixel(101, 51, SHELF);
    step();
    EXPECT_EQ(get_pixel(100, 50), 64);

    FlakeTable& f = *flakes;
    f.x[1] = 100;
    f.y[1] = 48;
    f.life[1] = 100;
    f.sway_index[1] = 6;
    f.sway_timer[1] = 0;
    f.step_timer[1] = 0;
    f.sway[1] = 0;
    f.shade[1] = -1;
    f.loose[1] = 0;
    update_flake(f, 1, 0, 100);
    EXPECT_EQ(f.y[1], 49);
    EXPECT_EQ(get_pixel(100, 49), 255) << "a negative shade falls in a solid colour";
    update_flake(f, 1, 0, 100);
    EXPECT_EQ(f.y[1], 50) << "it falls onto the colour-64 flake, which is not solid";
}

TEST_F(SnowFlake, PlacingAvoidsSolidPixels) {
    // A screen solid but for a few pixels: every flake lands on one of them.
    for (int i = 0; i < SCREEN_BYTES; ++i) video_memory[i] = uint8_t(SHELF);
    const int16_t free_x[3] = {5, 200, 318}, free_y[3] = {0, 100, 198};
    for (int k = 0; k < 3; ++k) put_pixel(free_x[k], free_y[k], k == 1 ? 64 : 0);
    place_flakes(*flakes, 50, 100);
    for (int i = 0; i < 50; ++i) {
        bool on_free = false;
        for (int k = 0; k < 3; ++k)
            on_free |= flakes->x[i] == free_x[k] && flakes->y[i] == free_y[k];
        EXPECT_TRUE(on_free) << "flake " << i;
        EXPECT_GE(flakes->shade[i], 60);
        EXPECT_LE(flakes->shade[i], 63);
        EXPECT_GE(flakes->life[i], 100);
        EXPECT_LE(flakes->life[i], 104);
        EXPECT_GE(flakes->sway_index[i], 0);
        EXPECT_LE(flakes->sway_index[i], 5);
        EXPECT_LE(flakes->sway_timer[i], 3);
    }
}

}  // namespace
