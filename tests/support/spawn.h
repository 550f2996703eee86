// SPDX-License-Identifier: MIT
#pragma once
// Runs a program of the suite the way the outside world starts it: in a
// chosen directory, with standard descriptors closed or sent anywhere, with
// no options added, in the background so that a test can signal it, and
// with a limit after which it counts as hung.

#include <sys/types.h>

#include <string>
#include <vector>

namespace m13test {

struct SpawnOptions {
    std::string cwd;  // empty: the test's own
    // Where descriptors 0, 1, 2 go: a path to open, or "-" for closed. An
    // empty stdout/stderr is captured into a file of the spawn's own.
    std::string in = "/dev/null", out, err;
    int out_fd = -1;  // when set: standard output is this descriptor of the test's
};

struct Spawned {
    pid_t pid = -1;
    std::string out_path, err_path;  // captures, when captured
};

struct Ended {
    bool hung = false;   // killed after the limit
    int exit_code = -1;  // when it exited
    int signal = 0;      // when it died of a signal
    std::string out, err;
};

// bin/PROGRAM with exactly these arguments.
Spawned spawn(const std::string& program, const std::vector<std::string>& args,
              const SpawnOptions& options = {});
// Kills and reaps the spawned process when it is still there at the end of
// the scope, so that a test that fails half-way leaves nothing running.
struct ReapOnExit {
    explicit ReapOnExit(const Spawned& s) : pid(s.pid) {}
    ~ReapOnExit();
    ReapOnExit(const ReapOnExit&) = delete;
    ReapOnExit& operator=(const ReapOnExit&) = delete;
    pid_t pid;
};

// Waits at most `seconds` (then SIGKILL: hung).
Ended wait_end(const Spawned& s, double seconds);
// spawn + wait_end.
Ended run_to_end(const std::string& program, const std::vector<std::string>& args,
                 const SpawnOptions& options = {}, double seconds = 60);

// The GIF is whole: header, screen, blocks, and the trailer as its last
// byte. `frames` gets the number of images; `why` what is wrong.
bool gif_complete(const std::string& data, int* frames = nullptr, std::string* why = nullptr);

// Names in a directory (no "." or "..").
std::vector<std::string> list_dir(const std::string& dir);

}  // namespace m13test
