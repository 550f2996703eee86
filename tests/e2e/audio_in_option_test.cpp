// SPDX-License-Identifier: MIT
// --audio-in through the real binaries: a malformed source or a file that is
// no usable WAV is a bad option (one line, status 2, nothing run), and
// --audio-in=list lists the capture devices and ends before anything runs,
// without a word from the audio libraries.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/spawn.h"
#include "tests/support/wav.h"

using m13test::run_program;

namespace {

int lines_of(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(AudioInOption, BadSourcesEndBeforeAnythingRuns) {
    std::string dir = m13test::temp_dir("audio-in-bad");
    std::string empty = dir + "/empty.wav";  // a header and no samples
    write_file(empty, m13test::wav_bytes(11025, 1, 8, ""));
    std::string text = dir + "/notes.wav";
    write_file(text, "these are notes, not sound\n");
    std::string other = dir + "/notes.txt";  // an existing file is taken for a WAV
    write_file(other, "RIFF but not really\n");
    std::string folder = dir + "/songs.wav";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);

    struct Case {
        std::string value;
        std::string said;  // part of the one line
    } cases[] = {
        {"sine:440:500", "amplitude"},
        {"sine:-5", "frequency"},
        {"sine:nan", "frequency"},
        {"sine:inf", "frequency"},
        {"sine:", "frequency"},
        {"sine:440:", "amplitude"},
        {dir + "/missing.wav", "missing.wav"},
        {text, "notes.wav"},
        {other, "notes.txt"},
        {folder, "songs.wav"},
        {empty, "no samples"},
    };
    for (const char* program : {"glowbugs", "cinders", "fireworks"}) {
        for (const Case& c : cases) {
            auto run = run_program(program, {"--audio-in=" + c.value, "--input=t100 key Esc"});
            SCOPED_TRACE(std::string(program) + " --audio-in=" + c.value);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(lines_of(run.err), 1) << run.err;
            EXPECT_EQ(run.err.rfind(std::string(program) + ": option --audio-in: ", 0), 0u)
                << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            // Nothing ran: no end-of-run dumps.
            EXPECT_FALSE(m13test::file_exists(run.dir + "/text.txt"));
        }
    }
}

TEST(AudioInOption, GoodSourcesRun) {
    std::string wav = m13test::constant_wav("audio-in-good", 200);
    for (std::string value : {"silence", "sine:440", "sine:0:0", "sine:2.5:127", "default",
                              "Some Capture Device", wav.c_str()}) {
        auto run = run_program("glowbugs", {"--audio-in=" + value, "--input=t300 key Esc"});
        EXPECT_EQ(run.status, 0) << value << ": " << run.err;
        EXPECT_EQ(run.err, "") << value;
        EXPECT_TRUE(m13test::file_exists(run.dir + "/text.txt")) << value;
    }
}

// The list comes from SDL's file-fed "disk" driver here, which any machine
// has: its default capture device, one line, "NAME<tab>what it is".
TEST(AudioInOption, ListNamesTheDevicesAndEnds) {
    std::string dir = m13test::temp_dir("audio-in-list");
    write_file(dir + "/in.raw", std::string(11025, char(128)));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", (dir + "/in.raw").c_str(), 1);
    auto run =
        run_program("cinders", {"--audio-in=list", "--record=list.gif", "--input=t100 key Esc"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_GE(lines_of(run.out), 1) << run.out;
    EXPECT_EQ(run.out.rfind("default\t", 0), 0u) << run.out;
    size_t start = 0;
    while (start < run.out.size()) {
        size_t end = run.out.find('\n', start);
        std::string line = run.out.substr(start, end - start);
        EXPECT_NE(line.find('\t'), std::string::npos) << line;
        EXPECT_GT(line.find('\t'), 0u) << line;
        start = end + 1;
    }
    // Nothing ran, nothing was begun: no dumps, no recording; only what the
    // test keeps of the run's standard streams.
    for (const std::string& name : m13test::list_dir(run.dir))
        EXPECT_NE(name.rfind("std", 0), std::string::npos) << name;
}

// With no sound server to reach, ALSA is what SDL falls back to: whether or
// not the machine has a card, the library's own lines never show, and at
// most our one line does.
TEST(AudioInOption, ListWithoutServerIsQuiet) {
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);
    for (const char* driver : {"alsa", "pulseaudio", ""}) {
        if (*driver)
            setenv("SDL_AUDIODRIVER", driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        auto run = run_program("glowbugs", {"--audio-in=list"});
        SCOPED_TRACE(std::string("SDL_AUDIODRIVER=") + driver);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
        EXPECT_LE(lines_of(run.err), 1) << run.err;
        if (run.out.empty()) {
            EXPECT_NE(run.err.find("no sound capture devices"), std::string::npos) << run.err;
        }
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("PULSE_SERVER");
}

}  // namespace
