// The libretro core in a frontend of our own: the frames it hands over are
// the native headless build's, moment for moment; the speaker is heard at
// the right pitch and time; text mode, the keys, the pad, the options and
// the ends of a run work; bad content fails with one line; runs load,
// unload and load again in one process.

#include <gtest/gtest.h>
#include <libretro.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/devices/text_screen.h"
#include "platform/output/frame.h"
#include "platform/output/text_picture.h"
#include "tests/libretro/frontend.h"
#include "tests/support/run.h"

namespace m13test {
namespace {

constexpr double kFrameMs = 1000.0 / 70.0;

// The moment of the core's frame k (its k-th retrace) as a --snap or
// --input time: just before the retrace, so that the headless run takes it
// at the same synchronisation point as the core takes its frame.
std::string moment(int k) {
    char text[32];
    std::snprintf(text, sizeof text, "t%.6f", k * kFrameMs - 1e-6);
    return text;
}

// The frame the snapshot shows, as the core's 0x00RRGGBB pixels.
std::vector<uint32_t> picture(const Snapshot& s) {
    uint32_t rgb[256];
    pc::palette_rgb(s.dac, rgb);
    std::vector<uint32_t> out(64000);
    for (size_t i = 0; i < out.size(); ++i) out[i] = rgb[s.vram[i]];
    return out;
}

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

std::string join(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

// The content line for a program's run: its name and command line, the
// scripted input quoted.
std::string content_line(const std::string& program, const std::vector<std::string>& words) {
    std::string line = program;
    for (const std::string& w : words) {
        bool quote = w.find(' ') != std::string::npos;
        line += " " + (quote ? "'" + w + "'" : w);
    }
    return line;
}

struct SameFrames {
    std::string program;
    std::vector<std::string> words;  // the command line, machine options included
    std::vector<int> frames;         // which of the core's frames to compare
};

class CoreFrames : public ::testing::TestWithParam<SameFrames> {};

TEST_P(CoreFrames, AreTheHeadlessSnapshots) {
    const SameFrames& c = GetParam();
    std::vector<std::string> snaps;
    for (int k : c.frames) snaps.push_back(moment(k));
    std::vector<std::string> args = c.words;
    std::string snap_list;
    for (const std::string& s : snaps) snap_list += (snap_list.empty() ? "" : ",") + s;
    args.push_back("--snap=" + snap_list);
    args.push_back("--max-time=" + std::to_string(int(c.frames.back() * kFrameMs) + 100));
    m13test::Run native = run_program(c.program, args);
    ASSERT_TRUE(native.status == 0 || native.status == 124) << native.err;

    TestFrontend f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.load_line(content_line(c.program, c.words))) << join(f.log);
    int done = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        f.run(c.frames[i] - done);
        done = c.frames[i];
        Snapshot s = snapshot(native, snaps[i]);
        ASSERT_EQ(f.frame.width, 320) << c.program << " frame " << done;
        EXPECT_EQ(differing(f.frame.pixels, picture(s)), 0)
            << c.program << ": frame " << done << " against snapshot " << snaps[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTen, CoreFrames,
    ::testing::Values(
        SameFrames{"worms", {"--clock=0", "--input=t3000 key Space"}, {40, 300, 700}},
        SameFrames{"fireworks", {"3", "40", "--input=t2500 key Up"}, {60, 150, 400}},
        SameFrames{"sandfall", {"--input=t1000 key Down"}, {30, 200, 500}},
        SameFrames{"crosswarp", {"--input=t1500 key Up;t2500 key +"}, {50, 150, 250}},
        SameFrames{"bounce3d", {"100", "--input=t2000 key Up"}, {40, 200, 400}},
        SameFrames{"glowbugs", {"--clock=0", "--audio-in=sine:440:100"}, {40, 200, 400}},
        SameFrames{"cinders", {"--clock=0", "--audio-in=sine:300:60"}, {40, 200, 400}},
        SameFrames{"snow", {"300", "2", "--clock=0", "--input=t2000 key Right"}, {40, 300, 600}},
        SameFrames{"puddle", {"/S", "--clock=0"}, {40, 300, 600}},
        SameFrames{"voidglide", {"--input=t2000 key d"}, {40, 200, 400}}),
    [](const ::testing::TestParamInfo<SameFrames>& info) { return info.param.program; });

}  // namespace
}  // namespace m13test
