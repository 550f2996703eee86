// SPDX-License-Identifier: MIT
// The libretro core in a frontend of our own: the frames it hands over are
// the native headless build's, moment for moment; the speaker is heard at
// the right pitch and time; text mode, the keys, the pad, the options and
// the ends of a run work; bad content fails with one line; runs load,
// unload and load again in one process.

#include <gtest/gtest.h>
#include <libretro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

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

// The native run's snapshots at the moments of the given core frames.
m13test::Run native_run(const std::string& program, std::vector<std::string> args,
                        const std::vector<int>& frames) {
    std::string list;
    for (int k : frames) list += (list.empty() ? "" : ",") + moment(k);
    args.push_back("--snap=" + list);
    args.push_back("--max-time=" + std::to_string(int(frames.back() * kFrameMs) + 100));
    return run_program(program, args);
}

// Runs the core on to each frame and compares it with the native snapshot.
void expect_frames(TestFrontend& f, const m13test::Run& native, const std::vector<int>& frames,
                   const std::string& what) {
    for (int k : frames) {
        f.run(k - f.frames_run);
        Snapshot s = snapshot(native, moment(k));
        EXPECT_EQ(differing(f.frame.pixels, picture(s)), 0) << what << ": frame " << k;
    }
}

// Keys through the frontend's keyboard callback arrive as scripted keys at
// the same retrace do: typed characters, key codes, and the pad's buttons.
struct TypedKey {
    std::string program;
    std::vector<std::string> words;
    int before;          // typed before this frame
    unsigned keycode;    // RETROK_
    uint32_t character;  // what it types
    bool pad;            // a pad button instead
    unsigned button;
    std::string name;  // the same key in --input
};

class CoreKeys : public ::testing::TestWithParam<TypedKey> {};

TEST_P(CoreKeys, ActAsTheScriptedKeyAtThatRetrace) {
    const TypedKey& c = GetParam();
    std::vector<int> frames = {c.before + 20, c.before + 120};
    std::vector<std::string> args = c.words;
    args.push_back("--input=" + moment(c.before - 1) + " key " + c.name);
    m13test::Run native = native_run(c.program, args, frames);
    CoreFrame typed;
    {
        TestFrontend f;
        ASSERT_TRUE(f.load_line(content_line(c.program, c.words)));
        f.run(c.before - 1);
        if (c.pad)
            f.hold(c.button);
        else
            f.key(c.keycode, c.character);
        expect_frames(f, native, frames, c.program + " " + c.name);
        typed = f.frame;
    }
    // Without the key the picture is another.
    TestFrontend plain;
    ASSERT_TRUE(plain.load_line(content_line(c.program, c.words)));
    plain.run(frames.back());
    EXPECT_GT(differing(plain.frame.pixels, typed.pixels), 0) << c.name << " changed nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Typed, CoreKeys,
    ::testing::Values(
        TypedKey{"fireworks", {"3", "40"}, 100, RETROK_SPACE, ' ', false, 0, "Space"},
        TypedKey{"crosswarp", {}, 60, RETROK_PLUS, '+', false, 0, "+"},
        TypedKey{"crosswarp", {}, 60, RETROK_UNKNOWN, '+', false, 0, "+"},
        TypedKey{"voidglide", {}, 80, RETROK_RIGHT, 0, false, 0, "Right"},
        TypedKey{"snow", {"--clock=0"}, 80, RETROK_x, 'x', false, 0, "x"},
        TypedKey{"fireworks", {"3", "40"}, 100, 0, 0, true, RETRO_DEVICE_ID_JOYPAD_B, "Space"},
        TypedKey{"voidglide", {}, 80, 0, 0, true, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},
        TypedKey{"puddle", {"--clock=0"}, 80, 0, 0, true, RETRO_DEVICE_ID_JOYPAD_R, "a"}),
    [](const ::testing::TestParamInfo<TypedKey>& info) {
        return info.param.program + "_" + std::to_string(info.index);
    });

// The speaker's square wave: silent but where the native run's tones are,
// sounding from their start for their length at their pitch.
struct Heard {
    std::string program;
    std::vector<std::string> words;
    int frames;
};

class CoreSound : public ::testing::TestWithParam<Heard> {};

TEST_P(CoreSound, IsTheSpeakersTonesInTime) {
    const Heard& c = GetParam();
    std::vector<std::string> args = c.words;
    args.push_back("--max-time=" + std::to_string(int(c.frames * kFrameMs)));
    m13test::Run native = run_program(c.program, args);
    std::vector<Tone> tones = m13test::tones(native);
    ASSERT_FALSE(tones.empty()) << native.err;
    TestFrontend f;
    ASSERT_TRUE(f.load_line(content_line(c.program, c.words)));
    f.run(c.frames);
    ASSERT_EQ(f.sound.size(), size_t(c.frames) * 630 * 2);
    // Sample n covers virtual time [n, n + 1) / 44100 s: the samples a
    // tone covers whole sound at the speaker's level, those it touches may,
    // and those no tone touches are silent.
    std::vector<bool> in_tone(f.sound.size() / 2, false);
    for (const Tone& t : tones) {
        if (t.start_ms + t.length_ms > c.frames * kFrameMs - 1) continue;
        double from = t.start_ms * 44.1, to = (t.start_ms + t.length_ms) * 44.1;
        for (size_t n = size_t(std::floor(from)); n < size_t(std::ceil(to)); ++n) in_tone[n] = true;
        size_t first = size_t(std::ceil(from)), end = size_t(std::floor(to));
        int changes = 0;
        for (size_t n = first; n < end; ++n) {
            EXPECT_NE(f.sound[2 * n], 0) << c.program << " tone at " << t.start_ms << " ms";
            EXPECT_LE(std::abs(f.sound[2 * n]), 6000) << "sample " << n;
            EXPECT_EQ(f.sound[2 * n], f.sound[2 * n + 1]);
            if (n > first && (f.sound[2 * n] > 0) != (f.sound[2 * n - 2] > 0)) ++changes;
        }
        EXPECT_NE(std::find(f.sound.begin() + 2 * first, f.sound.begin() + 2 * end, 6000),
                  f.sound.begin() + 2 * end)
            << "the tone at " << t.start_ms << " ms is never at the speaker's level";
        // A square wave of hz changes sign twice a period.
        double expected = 2.0 * t.hz * t.length_ms / 1000.0;
        EXPECT_NEAR(changes, expected - 1, 1.0) << t.hz << " Hz at " << t.start_ms << " ms";
    }
    for (size_t n = 0; n < in_tone.size(); ++n)
        if (!in_tone[n]) {
            ASSERT_EQ(f.sound[2 * n], 0) << "sound at sample " << n;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Speaker, CoreSound,
    ::testing::Values(Heard{"worms", {"--clock=0", "--input=t1000 key Space"}, 100},
                      Heard{"sandfall", {"--input=t500 key Down;t700 key Down"}, 70},
                      Heard{
                          "puddle", {"--clock=0", "--input=t300 key -;t400 key -;t500 key -"}, 50}),
    [](const ::testing::TestParamInfo<Heard>& info) { return info.param.program; });

// A WAV file the sound card hears is heard too, in step with virtual time.
TEST(CoreSound, PlaysTheCardsWavAloud) {
    std::string dir = temp_dir("wav");
    std::string wav = dir + "/tone.wav";
    {
        // 11025 Hz, 8-bit mono: a slow ramp.
        std::vector<uint8_t> data(11025);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(64 + (i / 100) % 128);
        std::ofstream out(wav, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + uint32_t(data.size()));
        out.write("WAVEfmt ", 8);
        u32(16), u16(1), u16(1), u32(11025), u32(11025), u16(1), u16(8);
        out.write("data", 4);
        u32(uint32_t(data.size()));
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    // The card hears it: the swarm is where the native run's is.
    m13test::Run native = native_run("glowbugs", {"--clock=0", "--audio-in=" + wav}, {60});
    TestFrontend f;
    ASSERT_TRUE(f.load_line("glowbugs --clock=0 --audio-in=" + wav));
    expect_frames(f, native, {60}, "glowbugs hearing the file");
    // Output sample n is input sample n / 4 (44100 from 11025 Hz), at full
    // scale, on both sides.
    for (size_t n : {size_t(0), size_t(4000), size_t(30000)}) {
        int in = 64 + int((n / 4) / 100) % 128;
        EXPECT_EQ(f.sound[2 * n], (in - 128) * 256) << "sample " << n;
        EXPECT_EQ(f.sound[2 * n + 1], (in - 128) * 256) << "sample " << n;
    }
}

// The text screen drawn as the VGA draws it: a help page, a closing text.
TEST(CoreText, IsTheTextScreenInCellsOfEightBySixteen) {
    m13test::Run native = run_program("snow", {"/?"});
    TextDump dump;
    ASSERT_TRUE(load_text_dump(native.dir + "/text.bin", dump));
    TestFrontend f;
    ASSERT_TRUE(f.load_line("snow /?"));
    f.run(5);
    ASSERT_EQ(f.frame.width, 640);
    ASSERT_EQ(f.frame.height, 400);
    int best = 1 << 30;
    std::vector<uint32_t> drawn(640 * 400);
    for (uint64_t phase : {0, 8}) {
        pc::draw_text_picture(dump.cells, dump.col - 1, dump.row - 1, 0x0607, phase, drawn.data());
        best = std::min(best, differing(f.frame.pixels, drawn));
    }
    EXPECT_EQ(best, 0);
    bool snow = false;
    for (int row = 1; row <= 25; ++row)
        snow |= dump.row_text(row).find("Snow") != std::string::npos;
    EXPECT_TRUE(snow) << "not the help page";
}

// After the program's end its closing text stays until a key (or 5 s),
// then the core asks the frontend to close; the geometry follows the mode.
TEST(CoreEnds, ClosingTextThenShutdown) {
    TestFrontend f;
    ASSERT_TRUE(f.load_line("crosswarp --input='t1000 key Esc'"));
    f.run(200);
    EXPECT_EQ(f.frame.width, 640);
    EXPECT_FALSE(f.shutdown_asked);
    ASSERT_GE(f.geometry_changes.size(), 2u);
    EXPECT_EQ(f.geometry_changes.back(), "640x400");
    f.key(RETROK_SPACE, ' ');
    f.run(1);
    EXPECT_TRUE(f.shutdown_asked);
    bool said = false;
    for (const std::string& l : f.log)
        said |= l.find("crosswarp ended with status 0") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(CoreEnds, ShutdownFiveSecondsAfterTheEnd) {
    TestFrontend waiting;
    ASSERT_TRUE(waiting.load_line("sandfall --input='t500 key Esc'"));
    while (waiting.frame.width != 640 && waiting.frames_run < 100) waiting.run(1);
    waiting.run(340);
    EXPECT_FALSE(waiting.shutdown_asked);
    waiting.run(20);
    EXPECT_TRUE(waiting.shutdown_asked);
}

TEST(CoreEnds, MouseMotionEndsWorms) {
    TestFrontend f;
    ASSERT_TRUE(f.load_line("worms --clock=0"));
    f.run(50);
    EXPECT_EQ(f.frame.width, 320);
    // The first report is the pointer coming into the frontend's window.
    f.move_mouse(40, 30);
    f.run(20);
    EXPECT_EQ(f.frame.width, 320);
    f.move_mouse(5, 0);
    f.run(20);
    EXPECT_EQ(f.frame.width, 640);
}

// Every frame of the first n of a run of the content line.
std::vector<CoreFrame> frames_of(const std::string& line, int n) {
    TestFrontend f;
    f.keep_frames = true;
    EXPECT_TRUE(f.load_line(line)) << join(f.log);
    f.run(n);
    return f.kept;
}

// F1 shows the keys over the picture until the next key; Pause stands the
// machine still, picture and clock, until the next key, which does nothing
// else.
TEST(CoreMachineKeys, HelpAndPause) {
    // One frontend at a time: a core is one instance in its process.
    std::vector<CoreFrame> plain = frames_of("fireworks 3 40", 200);
    ASSERT_EQ(plain.size(), 200u);
    {
        TestFrontend paused;
        paused.keep_frames = true;
        ASSERT_TRUE(paused.load_line("fireworks 3 40"));
        paused.run(100);
        paused.key(RETROK_PAUSE);
        paused.run(30);
        EXPECT_EQ(differing(paused.kept[100].pixels, paused.kept[129].pixels), 0);
        paused.key(RETROK_SPACE, ' ');
        paused.run(100);
        // Thirty frames late, and Space did nothing.
        EXPECT_EQ(differing(paused.kept[129 + 70].pixels, plain[99 + 70].pixels), 0);
    }
    TestFrontend help;
    ASSERT_TRUE(help.load_line("fireworks 3 40"));
    help.run(100);
    help.key(RETROK_F1);
    help.run(10);
    EXPECT_GT(differing(help.frame.pixels, plain[109].pixels), 1000);
    help.key(RETROK_SPACE, ' ');
    help.run(90);
    EXPECT_EQ(differing(help.frame.pixels, plain[199].pixels), 0);
}

// A run loads, unloads and loads again in one process, the machine and the
// programs' data made afresh: the same frames each time, whatever ran
// between (fireworks never seeds its random numbers).
TEST(CoreLoads, AgainAndAgain) {
    std::vector<CoreFrame> first;
    {
        TestFrontend f;
        f.keep_frames = true;
        ASSERT_TRUE(f.load_line("fireworks 3 40"));
        f.run(150);
        first = f.kept;
        f.unload();
        ASSERT_TRUE(f.load_line("sandfall"));
        f.run(50);
        f.unload();
        ASSERT_TRUE(f.load_line("fireworks 3 40"));
        f.run(150);
        for (int k : {20, 100, 149})
            EXPECT_EQ(differing(f.kept[size_t(k)].pixels, first[size_t(k)].pixels), 0) << k;
        // Reset starts the program again.
        f.reset();
        f.run(150);
        EXPECT_EQ(differing(f.kept[149].pixels, first[149].pixels), 0);
        // Unloading in the middle of a run ends it.
        f.unload();
    }
    TestFrontend again;
    again.keep_frames = true;
    ASSERT_TRUE(again.load_line("fireworks 3 40"));
    again.run(150);
    EXPECT_EQ(differing(again.kept[149].pixels, first[149].pixels), 0);
}

// Every program, one after the other in one process, stopped where it waits
// and ended by its own exit, gives back what its run took: under the
// sanitizers the leak checker finds nothing left when the process ends.
TEST(CoreLoads, EveryRunGivesItsMemoryBack) {
    TestFrontend f;
    for (const char* program : {"worms", "fireworks", "sandfall", "crosswarp", "bounce3d",
                                "glowbugs", "cinders", "snow", "puddle", "voidglide"}) {
        for (bool ends : {false, true}) {
            std::string line = std::string(program) + " --clock=0";
            if (ends) line += " '--input=t700 key Esc;t1400 key Esc'";
            ASSERT_TRUE(f.load_line(line)) << join(f.log);
            f.run(150);
            f.unload();
        }
    }
}

// Bad content: retro_load_game fails with one line in the frontend's log.
struct BadContent {
    const char* what;
    const char* line;  // nullptr: the path itself is the fault
    const char* path;
    const char* said;  // part of the line
};

class CoreBadContent : public ::testing::TestWithParam<BadContent> {};

TEST_P(CoreBadContent, FailsWithOneLine) {
    const BadContent& c = GetParam();
    TestFrontend f;
    bool loaded = c.line ? f.load_line(c.line) : f.load(c.path);
    EXPECT_FALSE(loaded);
    std::vector<std::string> errors = f.errors();
    ASSERT_EQ(errors.size(), 1u) << join(f.log);
    EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    // Nothing is left broken: good content loads after it.
    EXPECT_TRUE(f.load_line("fireworks"));
    f.run(3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoreBadContent,
    ::testing::Values(BadContent{"missing", nullptr, "/nonexistent/fireworks.m13", "No such file"},
                      BadContent{"directory", nullptr, "/tmp", "not a regular file"},
                      BadContent{"empty", "", nullptr, "empty"},
                      BadContent{"blank", "   \n\t\n", nullptr, "empty"},
                      BadContent{"unknown", "tetris 3", nullptr, "\"tetris\" is no program"},
                      BadContent{"word", "fireworks many", nullptr, "\"many\" is not an argument"},
                      BadContent{"toomany", "fireworks 1 2 3", nullptr, "at most 2 numbers"},
                      BadContent{"none", "worms 5", nullptr, "takes no arguments"},
                      BadContent{"badclock", "fireworks --clock=soon", nullptr, "--clock"},
                      BadContent{"unknownoption", "fireworks --bogus", nullptr, "--bogus"},
                      BadContent{"help", "fireworks --help", nullptr, "--help"},
                      BadContent{"badname", "fireworks --arg-bursts=3", nullptr, "--arg-bursts"},
                      BadContent{"wav", "glowbugs --audio-in=/nonexistent/song.wav", nullptr,
                                 "--audio-in"},
                      BadContent{"quote", "fireworks --input='t1 key Esc", nullptr, "quote"}),
    [](const ::testing::TestParamInfo<BadContent>& info) { return info.param.what; });

// The options: the program, each program's arguments from arguments.txt,
// the sound input; without content they make the run, and changing the
// program starts it afresh.
TEST(CoreOptions, MakeTheRunWithoutContent) {
    TestFrontend f;
    auto find = [&](const std::string& key) -> const retro_core_option_v2_definition* {
        for (const auto& d : f.option_definitions)
            if (key == d.key) return &d;
        return nullptr;
    };
    const auto* program = find("mode13_program");
    ASSERT_NE(program, nullptr);
    int programs = 0;
    while (program->values[programs].value) ++programs;
    EXPECT_EQ(programs, 10);
    const auto* sparks = find("mode13_fireworks_sparks");
    ASSERT_NE(sparks, nullptr);
    EXPECT_STREQ(sparks->default_value, "20");
    EXPECT_STREQ(sparks->category_key, "fireworks");
    const auto* particles = find("mode13_bounce3d_particles");
    ASSERT_NE(particles, nullptr);
    int n = 0;
    bool has_default = false, has_top = false;
    for (; particles->values[n].value; ++n) {
        has_default |= std::string(particles->values[n].value) == "40";
        has_top |= std::string(particles->values[n].value) == "2000";
    }
    EXPECT_TRUE(has_default && has_top && n < 128) << n;
    const auto* pattern = find("mode13_snow_pattern");
    ASSERT_NE(pattern, nullptr);
    EXPECT_STREQ(pattern->values[2].label, "2: Four short shelves");
    ASSERT_NE(find("mode13_puddle_screensaving"), nullptr);
    ASSERT_NE(find("mode13_sound_input"), nullptr);

    f.options["mode13_program"] = "fireworks";
    f.options["mode13_fireworks_fireworks"] = "3";
    f.options["mode13_fireworks_sparks"] = "40";
    ASSERT_TRUE(f.load(nullptr));
    m13test::Run fireworks = native_run("fireworks", {"3", "40"}, {120});
    expect_frames(f, fireworks, {120}, "fireworks from the options");

    f.set_option("mode13_program", "sandfall");
    f.run(1);  // the run starts afresh: its first frame
    m13test::Run sandfall = native_run("sandfall", {}, {101});
    f.run(100);
    EXPECT_EQ(differing(f.frame.pixels, picture(snapshot(sandfall, moment(101)))), 0);
}

// The pad's buttons, named in the frontend's menu from the key tables.
TEST(CorePad, DescriptorsFromTheKeyTable) {
    TestFrontend f;
    ASSERT_TRUE(f.load_line("worms"));
    std::map<unsigned, std::string> named;
    for (size_t i = 0; i < f.descriptors.size(); ++i)
        named[f.descriptors[i].id] = f.descriptor_texts[i];
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_B], "Space: new scene");
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_UP], "Up: turn interval 0..20");
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_SELECT].rfind("Esc: ", 0), 0u);
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_START], "F1: the program's keys");
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_L], "+: frame delay 0..100 ms");
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_R], "-: frame delay 0..100 ms");
    ASSERT_TRUE(f.load_line("voidglide"));
    named.clear();
    for (size_t i = 0; i < f.descriptors.size(); ++i)
        named[f.descriptors[i].id] = f.descriptor_texts[i];
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_LEFT], "Left: drift, -3..3");
    EXPECT_EQ(named[RETRO_DEVICE_ID_JOYPAD_L2], ",: zoom 1..255; clears the screen");
}

}  // namespace
}  // namespace m13test
