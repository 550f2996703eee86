// SPDX-License-Identifier: MIT
// A terminal resized every 5 ms for 3 s (a window dragged by its corner):
// the program's clock keeps to the wall clock (its snapshots at virtual
// times are taken no sooner than those times), the picture is fitted again
// at most once a frame, and Esc still ends the run.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/fake_term.h"
#include "tests/support/run.h"

namespace {

using m13test::FakeTerm;

double wall_now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// When the file was last written, on the wall clock; 0 when it is not there.
double written_at(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(ResizeStorm, TheClockKeepsToTheWallAndTheFittingToTheFrames) {
    for (const char* picture : {"sixel", "halfblocks"}) {
        std::string dir = m13test::temp_dir("storm");
        double started = wall_now();
        FakeTerm t("fireworks",
                   {"5", "90", "--term", std::string("--term-picture=") + picture,
                    "--snap=t1000,t2000,t3000,t4000", "--out=" + dir},
                   {.cols = 100, .rows = 30, .width_px = 1000, .height_px = 600});
        ASSERT_TRUE(t.started());
        if (std::string(picture) == "sixel") {
            ASSERT_TRUE(t.read_until("\x1b[c", 10)) << picture;
            t.type("\x1b[?62;4c");
        }
        ASSERT_TRUE(t.read_until("\x1b[?1049h", 10)) << picture;
        size_t storm_from = t.seen().size();
        double storm_start = m13test::monotonic_seconds(), storm_seconds = 0;
        for (int n = 0; storm_seconds < 3; ++n) {
            bool small = n % 2;
            t.resize(small ? 100 : 120, small ? 30 : 36, small ? 1000 : 1200, small ? 600 : 720);
            t.read_for(0.005);
            storm_seconds = m13test::monotonic_seconds() - storm_start;
        }
        size_t fittings = count(t.seen().substr(storm_from), "\x1b[2J");
        EXPECT_GT(fittings, 0u) << picture << ": never fitted to the new size";
        EXPECT_LE(double(fittings), storm_seconds * 50 + 2)
            << picture << ": fitted more often than frames go out";
        // The snapshots at 1..4 s of virtual time: none before its time.
        for (int i = 0; i < 400 && written_at(dir + "/snap-t4000.vga") == 0; ++i) t.read_for(0.01);
        for (int s = 1; s <= 4; ++s) {
            double at = written_at(dir + "/snap-t" + std::to_string(s * 1000) + ".vga");
            EXPECT_GT(at, 0) << picture << ": no snapshot at " << s << " s";
            EXPECT_GE(at - started, s - 0.25)
                << picture << ": virtual " << s << " s reached " << at - started << " s in";
        }
        t.type("\x1b");
        m13test::Ended e = t.wait_end(10);
        EXPECT_FALSE(e.hung) << picture;
        EXPECT_EQ(e.exit_code, 0) << picture;
    }
}

}  // namespace
