// SPDX-License-Identifier: MIT
#include "tests/support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace m13test {

// Starts a program with its standard streams tied to files in its output directory, waits for it,
// and turns the files it left into values a test can compare. run_program yields a Run, whose
// `dir` is where snapshot, tones and snap_time look for their files. read_file gives an empty
// string for a file it cannot open, so the binary loaders check the exact size before they copy
// anything. LoneCopy changes the working directory of the whole test process until it is
// destroyed.
std::string bin_dir() {
    return MODE13_BIN_DIR;
}
std::string source_dir() {
    return MODE13_SOURCE_DIR;
}

std::string temp_dir(const std::string& tag) {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/mode13-" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, terminated buffer. When it fails
    // the caller gets an empty string.
    buf.push_back('\0');
    char* d = mkdtemp(buf.data());
    return d ? std::string(d) : std::string();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

LoneCopy::LoneCopy(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path d = temp_dir(name + "-nofont");
    fs::copy_file(fs::path(bin_dir()) / name, d / name);
    dir = d.string();
    // run_program puts bin_dir() and a slash in front of the name, so the copy is named by its
    // path relative to that directory.
    program = fs::relative(d / name, bin_dir()).string();
    // Saved before the change so that the destructor can go back. Nested copies must end in
    // reverse order, as scopes do.
    cwd_ = fs::current_path().string();
    fs::current_path(d);
}

LoneCopy::~LoneCopy() {
    std::filesystem::current_path(cwd_);
}

Run run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& stdin_text) {
    Run r;
    bool has_out = false, has_backend = false;
    for (const auto& a : args) {
        // Matches only at the start of the argument. If several are given, the last one becomes
        // r.dir.
        if (a.rfind("--out=", 0) == 0) {
            has_out = true;
            r.dir = a.substr(6);
        }
        if (a == "--window" || a == "--term" || a == "--headless") has_backend = true;
    }
    if (!has_out) r.dir = temp_dir(program);
    std::vector<std::string> argv_s = {bin_dir() + "/" + program};
    for (const auto& a : args) argv_s.push_back(a);
    if (!has_backend) argv_s.push_back("--headless");
    if (!has_out) argv_s.push_back("--out=" + r.dir);

    // These files are opened before the program starts, so a directory the caller names with
    // --out= must already exist.
    std::string in_path = r.dir + "/stdin.txt", out_path = r.dir + "/stdout.txt",
                err_path = r.dir + "/stderr.txt";
    {
        // The inner scope closes the file, so the text is fully written before the child opens it.
        std::ofstream in(in_path, std::ios::binary);
        in << stdin_text;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int fi = open(in_path.c_str(), O_RDONLY);
        int fo = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fi, 0);
        dup2(fo, 1);
        dup2(fe, 2);
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers inherited from the test process.
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // Death by a signal is folded into the status as a shell does it: signal 11 gives 139. The
    // wait above has no time limit, unlike wait_end.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

bool load_snapshot(const std::string& path, Snapshot& out) {
    std::string data = read_file(path);
    // 320 x 200 palette indices, then 256 DAC entries of three bytes.
    if (data.size() != 64000 + 768) return false;
    out.vram.assign(data.begin(), data.begin() + 64000);
    std::memcpy(out.dac, data.data() + 64000, 768);
    return true;
}

bool load_text_dump(const std::string& path, TextDump& out) {
    std::string data = read_file(path);
    // 25 rows of 80 two-byte cells make 4000 bytes; the cursor's column and row follow.
    if (data.size() != 4002) return false;
    std::memcpy(out.cells, data.data(), 4000);
    out.col = uint8_t(data[4000]);
    out.row = uint8_t(data[4001]);
    return true;
}

Snapshot snapshot(const Run& run, const std::string& name) {
    Snapshot s;
    if (!load_snapshot(run.dir + "/snap-" + name + ".vga", s)) {
        ADD_FAILURE() << "no snapshot " << name << " in " << run.dir << "\n" << run.out << run.err;
        s.vram.assign(64000, 0);
        std::memset(s.dac, 0, sizeof s.dac);
    }
    return s;
}

int count_colour(const Snapshot& s, int colour) {
    int n = 0;
    for (uint8_t v : s.vram) n += v == colour;
    return n;
}

int faded(const Snapshot& before, int x, int y, int darken) {
    if (y % 2 != 1 || x % 3 != 1) return before.at(x, y);
    // The row below an odd row is even and the fade leaves it alone, so its value in `before`
    // still holds. With 9 here, 6 below and darken 1, the mean is 15 / 2 = 7 and the result 6.
    int v = y == 199 ? 0 : (before.at(x, y) + before.at(x, y + 1)) / 2;
    return v < darken ? 0 : v - darken;
}

Appeared appeared(const Snapshot& before, const Snapshot& after, int colour, int x0, int y0, int x1,
                  int y1) {
    Appeared a;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (after.at(x, y) == colour && before.at(x, y) != colour) {
                // The two bounds are taken separately, so (left, top) need not itself be a pixel
                // that changed.
                ++a.count;
                a.left = std::min(a.left, x);
                a.top = std::min(a.top, y);
            }
    return a;
}

std::vector<Tone> tones(const Run& run) {
    // A missing tones.txt gives an empty list, and reading stops at the first entry that does not
    // parse.
    std::istringstream in(read_file(run.dir + "/tones.txt"));
    std::vector<Tone> out;
    Tone t;
    while (in >> t.start_ms >> t.hz >> t.length_ms) out.push_back(t);
    return out;
}

std::string key_presses(int first_poll, const std::string& key, int times) {
    std::string s;
    // The trailing semicolon lets pieces be joined, as Keys does: poll 5, Enter, twice gives "p5
    // key Enter;p6 key Enter;".
    for (int i = 0; i < times; ++i) s += "p" + std::to_string(first_poll + i) + " key " + key + ";";
    return s;
}

double snap_time(const Run& run, const std::string& name) {
    std::istringstream in(read_file(run.dir + "/snaps.txt"));
    std::string n;
    double t = 0;
    // The names in snaps.txt carry the "snap-" prefix, which callers leave out.
    while (in >> n >> t)
        if (n == "snap-" + name) return t;
    return -1;
}

std::string TextDump::row_text(int row1) const {
    std::string s;
    // The first byte of a cell is its character. row1 must lie in 1..25, as nothing here checks
    // it.
    for (int c = 0; c < 80; ++c) s.push_back(char(cells[row1 - 1][c][0]));
    return s;
}

}  // namespace m13test
