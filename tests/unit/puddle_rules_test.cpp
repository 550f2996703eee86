// SPDX-License-Identifier: MIT
// A molecule's step on small hand-made screens: where it flows, how it
// climbs out of the pool, the shade it is drawn in; and the palette fade.

#include <gtest/gtest.h>

#include <memory>

#include "puddle/puddle.h"
#include "tests/support/dac.h"
#include "toolkit/display.h"

namespace {

class MoleculeStep : public ::testing::Test {
  protected:
    void SetUp() override {
        set_video_mode(0x13);
        liquid = std::make_unique<Liquid>();
        liquid->count = 1;
    }
    // Places molecule 0 at rest, drawn where it stands as the screen holds it.
    Molecule& place(int16_t x, int16_t y, int16_t vx = 0, int16_t vy = 0) {
        Molecule& m = liquid->molecules[0];
        m = Molecule{x, vx, y, vy, 63};
        put_pixel(x, y, 15);
        return m;
    }
    std::unique_ptr<Liquid> liquid;
};

TEST_F(MoleculeStep, FlowRulesInTheirOrder) {
    // Neighbours of a molecule at (x, 100): below, the two lower diagonals,
    // right and left. Taken ones are drawn; the molecule goes to the first
    // free one in the order below, right before left.
    struct Case {
        int16_t x;
        bool below, down_right, down_left, right, left;
        int16_t want_x, want_y;
    } cases[] = {
        {100, false, true, true, true, true, 100, 101},   // falls
        {100, true, false, false, true, true, 101, 101},  // slides down to the right first
        {100, true, true, false, true, true, 99, 101},    // then down to the left
        {100, true, true, true, false, false, 101, 100},  // flows right first
        {100, true, true, true, true, false, 99, 100},    // then left
        {100, true, true, true, true, true, 100, 100},    // boxed in: stays
        // At the right edge the right-hand tests are skipped rather than
        // read across into the next row.
        {319, true, false, false, false, false, 318, 101},
        {319, true, true, true, false, false, 318, 100},
        {0, true, true, false, true, false, 0, 100},
    };
    for (const auto& c : cases) {
        SetUp();
        auto mark = [](bool taken, int16_t x, int16_t y) {
            if (taken) put_pixel(x, y, 40);
        };
        mark(c.below, c.x, 101);
        mark(c.down_right, int16_t(c.x + 1), 101);
        mark(c.down_left, int16_t(c.x - 1), 101);
        mark(c.right, int16_t(c.x + 1), 100);
        mark(c.left, int16_t(c.x - 1), 100);
        Molecule& m = place(c.x, 100);
        step_molecule(*liquid, 0);
        EXPECT_EQ(m.x, c.want_x) << "case x=" << c.x << " below=" << c.below
                                 << " dr=" << c.down_right << " dl=" << c.down_left
                                 << " r=" << c.right << " l=" << c.left;
        EXPECT_EQ(m.y, c.want_y) << "case x=" << c.x;
        EXPECT_NE(get_pixel(m.x, m.y), 0) << "drawn where it went";
        if (m.x != c.x || m.y != 100) {
            EXPECT_EQ(get_pixel(c.x, 100), 0) << "erased where it was";
        }
    }
}

TEST_F(MoleculeStep, BottomRowNeverFlowsByItself) {
    Molecule& m = place(100, 199);
    for (int i = 0; i < 5; ++i) step_molecule(*liquid, 0);
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 199);
    // A horizontal speed, as the screen-saving jitter gives, still moves it.
    m.vx = 3;
    step_molecule(*liquid, 0);
    EXPECT_EQ(m.x, 103);
}

TEST_F(MoleculeStep, LandingInsideThePoolClimbsToTheFirstFreePixelAndStops) {
    fill_box_rows(90, 180, 120, 199, 40);
    Molecule& m = place(105, 100, 2, 90);
    step_molecule(*liquid, 0);
    EXPECT_EQ(m.x, 107) << "only the destination is tested";
    EXPECT_EQ(m.y, 179);
    EXPECT_EQ(m.vx, 0);
    EXPECT_EQ(m.vy, 0);
    // Off the sides it is put back on the screen with no sideways speed.
    Molecule& w = place(315, 50, 9, 0);
    step_molecule(*liquid, 0);
    EXPECT_EQ(w.x, 319);
    EXPECT_EQ(w.vx, 0);
}

TEST_F(MoleculeStep, ShadeComesFromThePixelsAbove) {
    struct Case {
        int16_t left, middle, right;
        int16_t shade;
    } cases[] = {
        {0, 0, 0, 15},     // alone on the surface: 63 / 4
        {15, 15, 15, 27},  // (63 + 45) / 4
        {63, 63, 63, 63},  // deep in the pool
        {0, 40, 0, 25},    // (63 + 40) / 4
    };
    for (const auto& c : cases) {
        SetUp();
        put_pixel(99, 198, c.left);
        put_pixel(100, 198, c.middle);
        put_pixel(101, 198, c.right);
        place(100, 199);
        step_molecule(*liquid, 0);
        EXPECT_EQ(get_pixel(100, 199), c.shade) << c.left << " " << c.middle << " " << c.right;
    }
}

TEST(Fade, LowersEachComponentOncePerStepAndStopsAtZero) {
    set_video_mode(0x13);
    set_dac(4, 9, 9, 9);
    set_dac(5, 2, 0, 7);
    set_dac(10, 63, 1, 3);
    set_dac(11, 9, 9, 9);
    // The ends may come in either order.
    fade_to_black(10, 5, 3, 0, 0);
    m13test::expect_dac({{4, 9, 9, 9}, {5, 0, 0, 4}, {10, 60, 0, 0}, {11, 9, 9, 9}});
}

}  // namespace
