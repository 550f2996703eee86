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

struct TextDump {
    uint8_t cells[25][80][2];
    int col = 0, row = 0;                  // 1-based
    std::string row_text(int row1) const;  // characters of a 1-based row
};
bool load_text_dump(const std::string& path, TextDump& out);

// Virtual time in ms at which snapshot NAME ("p12", "t500") was taken, from
// the run's snaps.txt; negative when it was not taken.
double snap_time(const Run& run, const std::string& name);

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
std::string bin_dir();
std::string source_dir();
std::string temp_dir(const std::string& tag);

}  // namespace m13test
