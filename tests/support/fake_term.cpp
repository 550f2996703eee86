// SPDX-License-Identifier: MIT
#include "tests/support/fake_term.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/run.h"

// Runs a program on a pseudo-terminal whose master side the test holds. The constructor forks a
// session leader, which forks the program in turn; the leader sends the program's id and later its
// wait status through the report pipe, and takes commands through the control pipe. The test can't
// wait for the program directly, as it is a grandchild, so reap() and wait_end() learn of its end
// from that pipe. Output is read only when a method asks for it and gathers in seen_, which lets a
// test leave the terminal full on purpose.
extern char** environ;

namespace m13test {

namespace {

void set_size(int fd, int cols, int rows, int width_px, int height_px) {
    winsize ws{};
    ws.ws_col = uint16_t(cols);
    ws.ws_row = uint16_t(rows);
    ws.ws_xpixel = uint16_t(width_px);
    ws.ws_ypixel = uint16_t(height_px);
    ioctl(fd, TIOCSWINSZ, &ws);
}

// Goes on after short reads and interrupts; end of file before n bytes counts as failure, which is
// how callers notice that the leader went away without reporting.
bool read_whole(int fd, void* p, size_t n) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
        ssize_t r = read(fd, c, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        c += r;
        n -= size_t(r);
    }
    return true;
}

// The environment of the program: the test's, with no display and a
// terminal that takes escape sequences.
std::vector<std::string> program_environment(const std::vector<std::string>& added) {
    // The names compared below include the equals sign, so TERM= drops TERM but leaves TERMINFO
    // alone.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool dropped = false;
        for (const char* name :
             {"DISPLAY=", "WAYLAND_DISPLAY=", "XSCREENSAVER_WINDOW=", "TERM=", "COLORTERM="})
            dropped |= v.rfind(name, 0) == 0;
        if (!dropped) env.push_back(v);
    }
    env.push_back("TERM=xterm-256color");
    for (const std::string& a : added) env.push_back(a);
    return env;
}

// The session's leader, in the forked child: the terminal's controlling
// process, which starts the program in a process group of its own and
// carries out the test's commands until the program ends.
[[noreturn]] void lead(const char* slave_name, bool background, char* const* argv,
                       char* const* envp, int control, int report) {
    // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so this
    // comes before the slave is opened.
    setsid();
    int tty = open(slave_name, O_RDWR);
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
    // Handing the terminal to a group from outside the foreground.
    ::signal(SIGTTOU, SIG_IGN);
    // Holds the program back until the leader has set its group and, unless it starts in the
    // background, given it the terminal; otherwise it could touch the terminal too early.
    int go[2];
    if (pipe(go) != 0) _exit(126);
    pid_t prog = fork();
    if (prog == 0) {
        setpgid(0, 0);
        char c;
        if (read(go[0], &c, 1) != 1) _exit(126);
        for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
        // Drops the inherited pipe ends and the extra tty descriptor, so the program doesn't keep
        // them open beyond the leader's life.
        for (int fd = 3; fd < 256; ++fd) close(fd);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Ignored signals stay ignored across execve, and the leader ignores SIGTTOU; with the
        // default back, job control can stop the program as usual.
        for (int sig = 1; sig < 32; ++sig) ::signal(sig, SIG_DFL);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    // Done in both parent and child, so the group exists before tcsetpgrp whichever of the two
    // runs first.
    setpgid(prog, prog);
    if (!background) tcsetpgrp(tty, prog);
    if (write(go[1], "g", 1) != 1 || write(report, &prog, sizeof prog) != sizeof prog) {
        kill(prog, SIGKILL);
        _exit(126);
    }
    close(go[0]);
    close(go[1]);
    for (;;) {
        int st = 0;
        // Without WUNTRACED a stopped program isn't reported, only one that has ended.
        pid_t r = waitpid(prog, &st, WNOHANG);
        if (r == prog) {
            (void)!write(report, &st, sizeof st);
            _exit(0);
        }
        pollfd p{control, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        char cmd = 0;
        ssize_t n = read(control, &cmd, 1);
        if (n == 0) {  // the test is gone
            kill(prog, SIGKILL);
            waitpid(prog, nullptr, 0);
            _exit(0);
        }
        if (n == 1 && cmd == 'f') {
            // The terminal is handed over before SIGCONT; the other way round the program could
            // wake, touch the terminal and be stopped again. The negative id reaches its whole
            // group.
            tcsetpgrp(tty, prog);
            kill(-prog, SIGCONT);
        }
    }
}

}  // namespace

double monotonic_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

FakeTerm::FakeTerm(const std::string& program, const std::vector<std::string>& args,
                   const FakeTermOptions& o) {
    // O_NOCTTY keeps the pty from becoming the test's own controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    std::string slave = ptsname(master_);
    set_size(master_, o.cols, o.rows, o.width_px, o.height_px);
    int control[2], report[2];
    if (pipe(control) != 0 || pipe(report) != 0) return;

    std::vector<std::string> argv_s = {bin_dir() + "/" + program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<std::string> env_s = program_environment(o.env);
    std::vector<char*> argv, envp;
    // These pointers lead into argv_s and env_s, which must stay unchanged until the fork has
    // copied them.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);

    leader_ = fork();
    if (leader_ == 0) {
        close(master_);
        // Were the leader to keep this write end, it would never see end of file on control when
        // the test goes away.
        close(control[1]);
        close(report[0]);
        lead(slave.c_str(), o.background, argv.data(), envp.data(), control[0], report[1]);
    }
    close(control[0]);
    // Closed here so that the read below gets end of file, and doesn't block for good, if the
    // leader dies before sending the id.
    close(report[1]);
    control_ = control[1];
    report_ = report[0];
    if (leader_ < 0 || !read_whole(report_, &program_, sizeof program_)) program_ = -1;
}

FakeTerm::~FakeTerm() {
    if (program_ > 0 && !ended_) kill(program_, SIGKILL);
    // Closing control is what tells the leader to finish, so it must come before the wait for it.
    if (control_ >= 0) close(control_);
    if (leader_ > 0) waitpid(leader_, nullptr, 0);
    if (report_ >= 0) close(report_);
    if (master_ >= 0) close(master_);
}

bool FakeTerm::read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
        // The program and all else on the terminal are gone (EIO): nothing
        // more will come.
        if (!(n < 0 && errno == EINTR)) {
            // A dead terminal makes poll and read return at once; the 5 ms pause keeps callers
            // that loop until a deadline from spinning.
            timespec ts{0, 5 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
        return false;
    }
    seen_.append(buf, size_t(n));
    return true;
}

bool FakeTerm::read_until(std::string_view needle, double seconds, size_t from) {
    double end = monotonic_seconds() + seconds;
    for (;;) {
        size_t start = std::min(from, seen_.size());
        // Searches all the text from start each time, so a needle split between two reads is still
        // found.
        if (seen_.find(needle, start) != std::string::npos) return true;
        double left = end - monotonic_seconds();
        if (left <= 0) return false;
        // The cast rounds down, so 0.4 ms left would become a zero timeout; adding 1 makes it
        // wait.
        read_some(int(left * 1000) + 1);
    }
}

void FakeTerm::read_for(double seconds) {
    double end = monotonic_seconds() + seconds;
    for (double left = seconds; left > 0; left = end - monotonic_seconds())
        read_some(int(left * 1000) + 1);
}

bool FakeTerm::stall(double seconds) {
    double end = monotonic_seconds() + seconds, still_since = monotonic_seconds();
    int last = -1;
    while (monotonic_seconds() < end) {
        int waiting = 0;
        ioctl(master_, FIONREAD, &waiting);
        double now = monotonic_seconds();
        if (waiting != last) {
            last = waiting;
            still_since = now;
        } else if (waiting > 0 && now - still_since >= 0.3) {
            // Full means that some bytes wait and their count has not changed for 0.3 s; an empty
            // terminal doesn't count, however long it is quiet.
            return true;
        }
        timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    return false;
}

void FakeTerm::type(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        // The terminal may take only part of the bytes; the rest goes in the next turn.
        bytes.remove_prefix(size_t(n));
    }
}

void FakeTerm::resize(int cols, int rows, int width_px, int height_px) {
    set_size(master_, cols, rows, width_px, height_px);
}

void FakeTerm::signal(int sig) {
    // Once the end is known the id may belong to another process, so it is no longer signalled.
    if (program_ > 0 && !ended_) kill(program_, sig);
}

void FakeTerm::foreground() {
    (void)!write(control_, "f", 1);
}

char FakeTerm::state() {
    if (ended_ || program_ <= 0) return 0;
    std::string stat = read_file("/proc/" + std::to_string(program_) + "/stat");
    // The name in parentheses may itself hold spaces or parentheses, so the last one counts: in
    // "12 (a) b) S 1" the state is two characters after it.
    size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= stat.size()) return 0;
    char s = stat[close_paren + 2];
    return s == 'Z' ? 0 : s;
}

termios FakeTerm::settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

bool FakeTerm::reap(int timeout_ms) {
    if (ended_) return true;
    // Becomes readable when the status arrives or when the leader closes its end, so the read
    // below doesn't block for long.
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    ended_ = read_whole(report_, &status_, sizeof status_);
    if (!ended_) status_ = -1, ended_ = true;
    return true;
}

Ended FakeTerm::wait_end(double seconds, bool reading) {
    Ended e;
    double end = monotonic_seconds() + seconds;
    while (!reap(0)) {
        if (monotonic_seconds() >= end) {
            // The leader then reports the kill, which reap() takes in; exit_code and signal are
            // left unset for a hung program.
            kill(program_, SIGKILL);
            reap(5000);
            e.hung = true;
            return e;
        }
        // Reading keeps the program from blocking on a full terminal and so never ending; either
        // branch waits at most about 5 ms before the deadline is checked again.
        if (reading)
            read_some(5);
        else
            reap(5);
    }
    // Collects output still waiting in the terminal after the program's end.
    if (reading) read_for(0.05);
    if (WIFEXITED(status_)) e.exit_code = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) e.signal = WTERMSIG(status_);
    return e;
}

}  // namespace m13test
