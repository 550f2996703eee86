// SPDX-License-Identifier: MIT
// voidglide through the real binary, headless: the star field on the screen,
// the limits of the keys, the flight script, the palette modes and the
// farewell box.
//
// Most cases stop the flight with - in the first frame (the speed starts at
// 1): from the second frame on the field stands still, and its picture can be
// worked out from the generator the program draws from.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/starfield.h"

using m13test::FieldStar;
using m13test::Keys;
using m13test::Picture;
using m13test::project;
using m13test::Rand;
using m13test::run_program;
using m13test::Snapshot;
using m13test::snapshot;

namespace {

bool on_screen(int sx, int sy) {
    return sx > 0 && sx < 320 && sy > 0 && sy < 200;
}

// The first frame at speed 1 and zoom 128 from the starting field: every star
// comes one step nearer, the nearest is reborn at the far end. `frame` gets
// the picture the frame leaves; `overwrite` draws later stars over earlier
// ones instead of keeping lit pixels.
std::vector<FieldStar> first_frame(Rand& r, Picture* frame = nullptr, bool overwrite = false) {
    std::vector<FieldStar> field(254);
    for (int i = 0; i < 254; ++i) {
        field[i].x = r.R(320) - 160;
        field[i].y = r.R(200) - 100;
        field[i].z = i + 1;
    }
    Picture screen(64000, 0);
    for (auto& s : field) {
        int sx = project(s.x, 128, s.z, 160), sy = project(s.y, 128, s.z, 100);
        uint8_t& old = screen[sy * 320 + sx];
        if (on_screen(sx, sy) && old >= 1 && old <= 63) old = 0;
        s.z -= 1;
        if (s.z < 1) {
            s.x = r.R(320) - 159;
            s.y = r.R(200) - 99;
            s.z = 255;
        }
        sx = project(s.x, 128, s.z, 160), sy = project(s.y, 128, s.z, 100);
        uint8_t& now = screen[sy * 320 + sx];
        if (on_screen(sx, sy) && (overwrite || now == 0)) now = uint8_t(63 - s.z / 4);
    }
    if (frame) *frame = screen;
    return field;
}

std::vector<FieldStar> still_field() {
    Rand r;
    return first_frame(r);
}

// A field standing still: each star erases its pixel and draws it again, so
// the last star in table order on a pixel shows there.
Picture still_picture(const std::vector<FieldStar>& field, int zoom, int dx = 0, bool wrap = true) {
    Picture p(64000, 0);
    for (const auto& s : field) {
        int x = s.x + dx;
        int sx = wrap ? project(x, zoom, s.z, 160) : x * zoom / s.z + 160;
        int sy = project(s.y, zoom, s.z, 100);
        if (on_screen(sx, sy)) p[sy * 320 + sx] = uint8_t(63 - s.z / 4);
    }
    return p;
}

int lit(const Picture& p) {
    int n = 0;
    for (uint8_t c : p) n += c != 0;
    return n;
}

TEST(Voidglide, FirstFrameKeepsPixelsAlreadyLit) {
    auto run = run_program("voidglide", {"--snap=p1", "--input=p1 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    Picture keep, overwrite;
    Rand a, b;
    first_frame(a, &keep);
    first_frame(b, &overwrite, true);
    ASSERT_NE(keep, overwrite) << "the fixture needs two stars meeting on one pixel";
    EXPECT_GT(lit(keep), 150);
    EXPECT_EQ(snapshot(run, "p1").vram, keep)
        << "where two stars land on one pixel, the first drawn keeps it";
}

TEST(Voidglide, GreyRampAndDefaultPaletteElsewhere) {
    auto run = run_program("voidglide", {"--snap=p2", "--input=p1 key -;p2 key Esc"});
    Snapshot s = snapshot(run, "p2");
    EXPECT_EQ(s.vram, still_picture(still_field(), 128)) << "stars shaded 63 - depth / 4";
    for (int i = 1; i <= 63; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s.dac[i][c], i) << "entry " << i;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.dac[0][c], 0) << "entry 0 stays black";
    bool any = false;
    for (int i = 64; i < 256; ++i) any |= s.dac[i][0] | s.dac[i][1] | s.dac[i][2];
    EXPECT_TRUE(any) << "entries 64..255 keep the mode's default colours";
}

TEST(Voidglide, ZoomKeysClampAndWrapTheProjection) {
    auto field = still_field();
    ASSERT_NE(still_picture(field, 255), still_picture(field, 255, 0, false))
        << "zoom 255 wraps some products";
    m13test::expect_zoom_keys_clamp("voidglide",
                                    [&](int zoom) { return still_picture(field, zoom); });
}

TEST(Voidglide, ZoomKeysClearEvenAtTheLimit) {
    // , at 255 and . at 1: the screen is blank while the key's frame waits,
    // and the next frame draws the same zoom again.
    struct Case {
        std::string key;
        int presses, zoom;
    } cases[] = {{",", 140, 255}, {".", 140, 1}};
    for (const auto& c : cases) {
        Keys k;
        k.key("-").key(c.key, c.presses);
        int last = k.poll - 1;
        std::string when = "p" + std::to_string(last) + ",p" + std::to_string(last + 1);
        auto timing = run_program("voidglide", {"--snap=" + when, k.input()});
        double t0 = m13test::snap_time(timing, "p" + std::to_string(last));
        double t1 = m13test::snap_time(timing, "p" + std::to_string(last + 1));
        ASSERT_GT(t1, t0);
        std::string mid = "t" + std::to_string(int((t0 + t1) / 2));
        auto run = run_program("voidglide", {"--snap=" + when + "," + mid, k.input()});
        auto field = still_field();
        EXPECT_EQ(snapshot(run, "p" + std::to_string(last)).vram, still_picture(field, c.zoom));
        EXPECT_EQ(lit(snapshot(run, mid).vram), 0) << c.key << " clears at the limit";
        EXPECT_EQ(snapshot(run, "p" + std::to_string(last + 1)).vram, still_picture(field, c.zoom))
            << c.key << " keeps the zoom at " << c.zoom;
    }
}

// The field stands still exactly when every velocity is 0: two snapshots
// some frames apart after the keys tell whether the keys left it at 0.
TEST(Voidglide, SpeedAndDriftKeysStopAtTheirLimits) {
    m13test::expect_still_after_keys("voidglide", m13test::speed_and_drift_limits());
}

TEST(Voidglide, ScriptFirstStepDriftsRight) {
    // d at poll 2; the script's timer steps in frame 26 and runs r.
    auto run =
        run_program("voidglide", {"--snap=p25,p26", "--input=p1 key -;p2 key d;p40 key Esc"});
    auto field = still_field();
    EXPECT_EQ(snapshot(run, "p25").vram, still_picture(field, 128)) << "no step before frame 26";
    // Frame 26 moves every star one to the right (the velocity -1 is
    // subtracted); each lit pixel is a star at its new place.
    Picture before = still_picture(field, 128), after = still_picture(field, 128, 1);
    Snapshot s = snapshot(run, "p26");
    int moved = 0;
    for (int i = 0; i < 64000; ++i) {
        if (!s.vram[i]) continue;
        bool explained = false;
        for (const auto& st : field) {
            int sx = project(st.x + 1, 128, st.z, 160), sy = project(st.y, 128, st.z, 100);
            if (sy * 320 + sx == i && s.vram[i] == 63 - st.z / 4) explained = true;
        }
        EXPECT_TRUE(explained) << "pixel " << i % 320 << "," << i / 320;
        moved += before[i] != s.vram[i] && after[i] == s.vram[i];
    }
    EXPECT_GT(moved, 40) << "the near stars have moved right";
}

TEST(Voidglide, ScriptFullPassEndsWhereItStarted) {
    // Steps come every 26 frames from frame 26; the last command of a pass
    // (step 86) brings every velocity back to 0, the pass ends after step
    // 105, and step 106 (frame 2756) runs the first command again.
    auto run = run_program("voidglide", {"--snap=p1000,p1001,p2300,p2755,p2756",
                                         "--input=p1 key -;p2 key d;p2800 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(snapshot(run, "p1000").vram, snapshot(run, "p1001").vram) << "flying during the pass";
    EXPECT_EQ(snapshot(run, "p2300").vram, snapshot(run, "p2755").vram)
        << "still from the end of the pass to its 105th step";
    EXPECT_NE(snapshot(run, "p2755").vram, snapshot(run, "p2756").vram) << "the next pass begins";
}

TEST(Voidglide, KeysThatStopTheScriptAndKeysThatDoNot) {
    struct Case {
        std::vector<std::string> keys;
        bool flying;
    } cases[] = {
        {{"q"}, true},  {{"F1"}, true}, {{"D"}, false},     {{"1"}, false},
        {{"$"}, false}, {{","}, false}, {{"D", "d"}, true}, {{"Space"}, true},
    };
    for (const auto& c : cases) {
        Keys k;
        k.key("-").key("d");
        std::string what;
        for (const auto& name : c.keys) k.key(name), what += name + " ";
        auto run = run_program("voidglide", {"--snap=p30,p40", k.input(50)});
        bool flying = snapshot(run, "p30").vram != snapshot(run, "p40").vram;
        EXPECT_EQ(flying, c.flying) << "after " << what;
    }
}

TEST(Voidglide, PaletteKeysRecolourWithoutClearing) {
    const char* keys[] = {"1", "2", "3", "4", "5", "6", "$", "0"};
    Keys k;
    k.key("-");
    std::string snaps = "--snap=p2";
    for (const char* key : keys) {
        k.key(key);
        snaps += ",p" + std::to_string(k.poll);
    }
    auto run = run_program("voidglide", {snaps, k.input()});
    Snapshot start = snapshot(run, "p2");

    Rand r;
    first_frame(r);  // the random draws made so far
    for (int m = 0; m < 8; ++m) {
        Snapshot s = snapshot(run, "p" + std::to_string(3 + m));
        EXPECT_EQ(s.vram, start.vram) << "key " << keys[m] << " clears nothing";
        for (int i = 1; i <= 63; ++i) {
            int want[3];
            switch (keys[m][0]) {
                case '1':
                    want[0] = 0, want[1] = i, want[2] = i;
                    break;
                case '2':
                    want[0] = i, want[1] = 0, want[2] = i;
                    break;
                case '3':
                    want[0] = i, want[1] = i, want[2] = 0;
                    break;
                case '4':
                    want[0] = 0, want[1] = 0, want[2] = i;
                    break;
                case '5':
                    want[0] = i, want[1] = 0, want[2] = 0;
                    break;
                case '6':
                    want[0] = 0, want[1] = i, want[2] = 0;
                    break;
                case '$':
                    for (int& w : want) w = r.R(63);  // red, green, blue
                    break;
                default:
                    want[0] = want[1] = want[2] = i;
                    break;
            }
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(s.dac[i][c], want[c]) << "key " << keys[m] << " entry " << i;
        }
        EXPECT_EQ(s.dac[0][0] | s.dac[0][1] | s.dac[0][2], 0);
        for (int i = 64; i < 256; ++i)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(s.dac[i][c], start.dac[i][c]) << "entry " << i;
    }
}

TEST(Voidglide, EscEndsWithTheFarewellBoxInTextMode) {
    m13test::expect_farewell_on_esc("voidglide", "Thanks for using Voidglide 4!", 9);
}

}  // namespace
