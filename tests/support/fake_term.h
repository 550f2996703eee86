// SPDX-License-Identifier: MIT
#pragma once
// A terminal of the test's own on a pseudo-terminal, for the runs that need
// one to misbehave. The program runs with the pty as its controlling
// terminal and its standard input, output and error, under a small stand-in
// for a shell (the session's leader) that starts it in the foreground or in
// the background, as `PROGRAM &` does, and brings it to the foreground
// later, as `fg` does. The test reads what the program writes, types,
// answers its queries late, cut, huge or never, stops reading, resizes the
// terminal, signals the program and waits for its end.

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/spawn.h"

namespace m13test {

struct FakeTermOptions {
    int cols = 80, rows = 24;
    int width_px = 0, height_px = 0;    // the text area in pixels told to the kernel (0: not told)
    bool background = false;            // started in the background
    std::vector<std::string> env = {};  // NAME=VALUE added to the program's environment
};

class FakeTerm {
  public:
    // bin/PROGRAM with these arguments, TERM=xterm-256color and no display.
    FakeTerm(const std::string& program, const std::vector<std::string>& args,
             const FakeTermOptions& options = {});
    // Ends the program (SIGKILL) and its leader when they are still there.
    ~FakeTerm();
    FakeTerm(const FakeTerm&) = delete;
    FakeTerm& operator=(const FakeTerm&) = delete;

    bool started() const { return program_ > 0; }
    pid_t pid() const { return program_; }

    // All the program wrote that was read so far.
    const std::string& seen() const { return seen_; }
    // Reads until `needle` is in what was read from byte `from` on, for at
    // most `seconds`; true when it came.
    bool read_until(std::string_view needle, double seconds, size_t from = 0);
    // Reads for this long.
    void read_for(double seconds);
    // Reads nothing until the terminal is full: what waits to be read stops
    // growing (at most `seconds`); false when it never filled.
    bool stall(double seconds);

    // Types the bytes (as the terminal's answers do, too).
    void type(std::string_view bytes);
    // The terminal's new size; the kernel tells the foreground group.
    void resize(int cols, int rows, int width_px = 0, int height_px = 0);
    void signal(int sig);
    // As the shell's fg: the program's group takes the terminal and goes on.
    void foreground();
    // The program's state letter (R, S, T, ...), 0 when it has ended.
    char state();
    // The terminal's settings as they are now.
    termios settings() const;

    // Waits at most `seconds` for the program's end, reading meanwhile
    // unless `reading` is false; hung when it is still there (then killed).
    Ended wait_end(double seconds, bool reading = true);

  private:
    bool read_some(int timeout_ms);
    bool reap(int timeout_ms);

    int master_ = -1;
    int control_ = -1;  // commands to the leader
    int report_ = -1;   // the program's id, then its wait status, from the leader
    pid_t leader_ = -1, program_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string seen_;
};

// Seconds on the monotonic clock.
double monotonic_seconds();

}  // namespace m13test
