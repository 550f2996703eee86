// SPDX-License-Identifier: MIT
#pragma once
// Runs a program of the suite as a user would and reads back what it left:
// exit status, standard output and error, snapshots and the text screen.

#include <cstdint>
#include <string>
#include <vector>

namespace m13test {

struct Run {
    int status = -1;
    std::string out, err;
    std::string dir;  // the --out directory of the run
};

// Runs bin/PROGRAM with the arguments, headless, in a fresh --out directory.
// "--headless" and "--out=..." are added unless the arguments carry them.
Run run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& stdin_text = "");

struct Snapshot {
    std::vector<uint8_t> vram;  // 64,000 indices
    uint8_t dac[256][3];
    uint8_t at(int x, int y) const { return vram[size_t(y) * 320 + size_t(x)]; }
};
bool load_snapshot(const std::string& path, Snapshot& out);

// Snapshot NAME ("p12", "t500") of the run. A missing one is a test failure
// (with the run's output) and reads as a black screen, so that the checks
// that follow fail too instead of reading past the end.
Snapshot snapshot(const Run& run, const std::string& name);

// Pixels of the snapshot in the given colour.
int count_colour(const Snapshot& s, int colour);

// Pixel (x, y) after one pass of the fade glowbugs and cinders share: in
// rows 1, 3, ... columns 1, 4, ... take the mean of themselves and the pixel
// below less DARKEN (0 below DARKEN), row 199 going to 0; the rest stays.
int faded(const Snapshot& before, int x, int y, int darken);

// The pixels that turned COLOUR from one snapshot to the next, within columns
// x0..x1-1 and rows y0..y1-1: how many, and the left and top of their bounds
// (320 and 200 when there are none).
struct Appeared {
    int count = 0, left = 320, top = 200;
};
Appeared appeared(const Snapshot& before, const Snapshot& after, int colour, int x0 = 0, int y0 = 0,
                  int x1 = 320, int y1 = 200);

struct TextDump {
    uint8_t cells[25][80][2];
    int col = 0, row = 0;                  // 1-based
    std::string row_text(int row1) const;  // characters of a 1-based row
};
bool load_text_dump(const std::string& path, TextDump& out);

// Virtual time in ms at which snapshot NAME ("p12", "t500") was taken, from
// the run's snaps.txt; negative when it was not taken.
double snap_time(const Run& run, const std::string& name);

// A tone the run sounded, from its tones.txt.
struct Tone {
    double start_ms;
    int hz;
    double length_ms;
};
std::vector<Tone> tones(const Run& run);

// The generator the programs draw from (the runtime's rand: the ISO C
// reference generator), to work out what a run drew. R(n) = rand() * n / 32768.
struct Rand {
    uint32_t next;
    explicit Rand(uint32_t seed = 1) : next(seed) {}
    int32_t rand() {
        next = next * 1103515245u + 12345u;
        return int32_t((next / 65536u) % 32768u);
    }
    int32_t R(int32_t n) { return rand() * n / 32768; }
    void skip(int n) {
        for (int i = 0; i < n; ++i) rand();
    }
};

// --input events pressing KEY once a poll, TIMES times from poll FIRST on:
// "pFIRST key KEY;pFIRST+1 key KEY;...".
std::string key_presses(int first_poll, const std::string& key, int times);

// Builds --input: keys at consecutive polls from poll 1 (or from at()).
struct Keys {
    int poll = 1;
    std::string text;
    Keys& key(const std::string& name, int times = 1) {
        text += key_presses(poll, name, times);
        poll += times;
        return *this;
    }
    Keys& at(int p) {
        poll = p;
        return *this;
    }
    // Esc some frames after the last key.
    std::string input(int later = 20) const {
        return "--input=" + text + "p" + std::to_string(poll + later) + " key Esc";
    }
};

// bin/PROGRAM copied alone into a fresh directory, which is the current
// directory for as long as this lives: the copy finds no data files in it or
// beside it.
struct LoneCopy {
    explicit LoneCopy(const std::string& program);
    ~LoneCopy();
    LoneCopy(const LoneCopy&) = delete;
    LoneCopy& operator=(const LoneCopy&) = delete;
    std::string dir;      // where the copy is
    std::string program;  // the copy, named as run_program takes it
  private:
    std::string cwd_;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
std::string bin_dir();
std::string source_dir();
std::string temp_dir(const std::string& tag);

}  // namespace m13test
