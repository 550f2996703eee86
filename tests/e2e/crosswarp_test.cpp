// SPDX-License-Identifier: MIT
// crosswarp through the real binary, headless: the crosses on the screen,
// the birth point, the edges, the limits of the keys and the farewell box.
//
// Most cases stop the flight with - in the first frame (the speed starts at
// 1): from the second frame on the field stands still, every cross is erased
// and drawn again in table order, and the picture can be worked out from the
// generator the program draws from.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/starfield.h"

using m13test::FieldStar;
using m13test::Keys;
using m13test::Picture;
using m13test::project;
using m13test::run_program;
using m13test::snapshot;

namespace {

// The field after the first frame at speed 1: every star one step nearer,
// the nearest reborn at depth 255 at the birth point, whose phases have
// moved on by one.
std::vector<FieldStar> still_field() {
    m13test::Rand r;
    int wander_y = r.R(320) - 160;
    int wander_x = r.R(320) - 160;
    std::vector<FieldStar> field(254);
    for (int i = 0; i < 254; ++i) field[i] = {r.R(320) - 160, r.R(200) - 100, i};
    wander_y += 1;
    wander_x += 1;
    float fy = float(std::cos(double(wander_y)) * 40.0f);
    float fx = float(std::cos(double(wander_x)) * 40.0f);
    field[0] = {int(fx), int(fy), 255};
    return field;
}

struct Rules {
    bool keep_off_edges = true;  // no centre on column 0 or row 0
    bool skip_right_arm = true;  // no right arm for a centre on column 319
};

// Every cross painted in table order, later ones over earlier ones.
Picture still_picture(const std::vector<FieldStar>& field, int zoom, Rules rules = {}) {
    Picture p(64000, 0);
    auto plot = [&](int x, int y, int c) {
        int offset = y * 320 + x;
        if (offset >= 0 && offset < 64000) p[offset] = uint8_t(c);
    };
    for (const auto& s : field) {
        int sx = project(s.x, zoom, s.z, 160), sy = project(s.y, zoom, s.z, 100);
        int low = rules.keep_off_edges ? 1 : 0;
        if (sx < low || sx >= 320 || sy < low || sy >= 200) continue;
        int centre = 95 - s.z / 4, arm = 167 - s.z / 4;
        plot(sx, sy, centre);
        if (sx + 1 < 320 || !rules.skip_right_arm) plot(sx + 1, sy, arm);
        plot(sx - 1, sy, arm);
        if (sy + 1 < 200) plot(sx, sy + 1, arm);
        plot(sx, sy - 1, arm);
    }
    return p;
}

// The keys that take the zoom from 128 to `zoom`.
Keys& zoom_to(Keys& k, int zoom) {
    return zoom > 128 ? k.key(",", zoom - 128) : k.key(".", 128 - zoom);
}

TEST(Crosswarp, CrossesShadedByDepthAndTheFirstRebirth) {
    auto run = run_program("crosswarp", {"--snap=p2", "--input=p1 key -;p2 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    auto field = still_field();
    m13test::Snapshot s = snapshot(run, "p2");
    EXPECT_EQ(s.vram, still_picture(field, 128));
    // The star that left in the first frame came back at the birth point,
    // far away: centre 32, arms 104 (drawn first, so others may cover it).
    const FieldStar& born = field[0];
    EXPECT_LE(std::abs(born.x), 40);
    EXPECT_LE(std::abs(born.y), 40);
    int sx = project(born.x, 128, 255, 160), sy = project(born.y, 128, 255, 100);
    int seen = (s.at(sx, sy) == 32) + (s.at(sx - 1, sy) == 104) + (s.at(sx + 1, sy) == 104) +
               (s.at(sx, sy - 1) == 104) + (s.at(sx, sy + 1) == 104);
    EXPECT_GE(seen, 3) << "the reborn cross at " << sx << "," << sy;
}

TEST(Crosswarp, EdgesOfTheScreen) {
    // A centre on column 319 has no right arm (it would light column 0 of
    // the next row); a centre on column 0 or row 0 is not drawn at all.
    struct Case {
        const char* what;
        Rules without;
    } cases[] = {{"right arm at column 319", {true, false}},
                 {"centre on column 0 or row 0", {false, true}}};
    auto field = still_field();
    for (const auto& c : cases) {
        int zoom = 0;
        for (int z = 129; z <= 255 && !zoom; ++z)
            if (still_picture(field, z) != still_picture(field, z, c.without)) zoom = z;
        ASSERT_NE(zoom, 0) << "the field has a star for " << c.what;
        Keys k;
        k.key("-");
        zoom_to(k, zoom);
        std::string when = "p" + std::to_string(k.poll + 2);
        auto run = run_program("crosswarp", {"--snap=" + when, k.input()});
        EXPECT_EQ(snapshot(run, when).vram, still_picture(field, zoom))
            << c.what << ", zoom " << zoom;
    }
}

TEST(Crosswarp, ZoomKeysClampAndWrapTheProjection) {
    auto field = still_field();
    m13test::expect_zoom_keys_clamp("crosswarp",
                                    [&](int zoom) { return still_picture(field, zoom); });
}

TEST(Crosswarp, SpeedAndDriftKeysStopAtTheirLimits) {
    auto cases = m13test::speed_and_drift_limits();
    cases.push_back(
        {{{"-", 1}, {"q", 1}, {"F1", 1}, {"z", 3}, {"X", 3}}, true, "other keys move nothing"});
    m13test::expect_still_after_keys("crosswarp", cases);
}

// A still field costs the same every frame, so the time from one poll to
// the next differs between runs by the frame delay alone.
TEST(Crosswarp, FrameDelayKeysStopAt0And25) {
    auto gap = [](const m13test::Run& run, int poll) {
        return m13test::snap_time(run, "p" + std::to_string(poll + 1)) -
               m13test::snap_time(run, "p" + std::to_string(poll));
    };
    auto base = run_program("crosswarp", {"--snap=p10,p11", "--input=p1 key -;p30 key Esc"});
    double two = gap(base, 10);
    ASSERT_GT(two, 2);

    Keys k;
    k.key("-").key("]", 30).at(50).key("[", 30).at(90).key("]", 1);
    auto run = run_program("crosswarp", {"--snap=p40,p41,p80,p81,p95,p96", k.input()});
    EXPECT_NEAR(gap(run, 40) - two, 23, 0.01) << "] stops at 25 ms";
    EXPECT_NEAR(gap(run, 80) - two, -2, 0.01) << "[ stops at 0 ms";
    EXPECT_NEAR(gap(run, 95) - two, -1, 0.01) << "one ] from 0";
}

TEST(Crosswarp, EscEndsWithTheFarewellBoxInTextMode) {
    m13test::expect_farewell_on_esc("crosswarp", "Thanks for using this program!", 10);
}

}  // namespace
