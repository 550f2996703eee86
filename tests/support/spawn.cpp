// SPDX-License-Identifier: MIT
#include "tests/support/spawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/run.h"

namespace m13test {

namespace {

// In the child: descriptor `fd` from `path` ("-": closed).
void place(int fd, const std::string& path, int flags) {
    if (path == "-") {
        close(fd);
        return;
    }
    int got = open(path.c_str(), flags, 0644);
    // 126 marks a failed set-up in the child, apart from the 127 for a program that could not be
    // executed.
    if (got < 0) _exit(126);
    // open may already have returned the wanted number, when that one was free; closing it then
    // would undo the redirection.
    if (got != fd) {
        dup2(got, fd);
        close(got);
    }
}

}  // namespace

// Returns straight after the fork, with the program still running, so the caller must reap it
// through wait_end or a ReapOnExit. The capture directory is made before the fork so that parent
// and child agree on its paths.
Spawned spawn(const std::string& program, const std::vector<std::string>& args,
              const SpawnOptions& o) {
    Spawned s;
    std::string capture = temp_dir("spawn");
    std::string out = o.out, err = o.err;
    // out_path is filled only for a capture; wait_end reads back just the paths that are set, and
    // output sent elsewhere stays out of Ended.
    if (out.empty()) out = s.out_path = capture + "/stdout";
    if (err.empty()) err = s.err_path = capture + "/stderr";
    std::vector<std::string> argv_s = {bin_dir() + "/" + program};
    for (const auto& a : args) argv_s.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    s.pid = fork();
    if (s.pid == 0) {
        // Done before the descriptors are opened, so relative paths in the options are resolved in
        // the new directory.
        if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
        // Closed ones last, so that opening the others cannot take their
        // numbers.
        const std::string* paths[3] = {&o.in, &out, &err};
        int flags[3] = {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_TRUNC};
        for (int fd = 0; fd < 3; ++fd)
            if (*paths[fd] != "-" && !(fd == 1 && o.out_fd >= 0)) place(fd, *paths[fd], flags[fd]);
        if (o.out_fd >= 0) dup2(o.out_fd, 1);
        for (int fd = 0; fd < 3; ++fd)
            if (*paths[fd] == "-") place(fd, "-", 0);
        // The test's own handling of signals is not the program's.
        sigset_t none;
        // Blocked and ignored signals survive execv, so without this reset a signal the test
        // blocks or ignores would not reach the program in the normal way.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return s;
}

ReapOnExit::~ReapOnExit() {
    // WNOHANG returns 0 only while the child is still running. If wait_end has already reaped it
    // the call fails, and no signal goes to a number that may belong to another process by now.
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

Ended wait_end(const Spawned& s, double seconds) {
    Ended e;
    int st = 0;
    timespec tick{0, 5 * 1000 * 1000};
    // Time is counted in 5 ms ticks, not read from a clock, so the real limit is somewhat longer
    // than `seconds`. The child is polled before the limit is checked, so even a limit of 0
    // notices one that has ended.
    for (double waited = 0;; waited += 0.005) {
        pid_t r = waitpid(s.pid, &st, WNOHANG);
        if (r == s.pid) break;
        // There is nothing to wait for, for instance because the child was reaped before; the
        // result keeps its defaults, with exit_code -1 and no output.
        if (r < 0) return e;
        if (waited >= seconds) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &st, 0);
            e.hung = true;
            break;
        }
        nanosleep(&tick, nullptr);
    }
    // After a hang the signal would be our own SIGKILL, so neither field is set. The captures are
    // still read and show how far the program got.
    if (!e.hung) {
        if (WIFEXITED(st)) e.exit_code = WEXITSTATUS(st);
        if (WIFSIGNALED(st)) e.signal = WTERMSIG(st);
    }
    if (!s.out_path.empty()) e.out = read_file(s.out_path);
    if (!s.err_path.empty()) e.err = read_file(s.err_path);
    return e;
}

Ended run_to_end(const std::string& program, const std::vector<std::string>& args,
                 const SpawnOptions& options, double seconds) {
    return wait_end(spawn(program, args, options), seconds);
}

// Walks the block structure with `p` as the read position and never unpacks the image data.
// `frames` stays 0 unless the whole file passes.
bool gif_complete(const std::string& d, int* frames, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    int images = 0;
    if (frames) *frames = 0;
    // Six bytes of signature and seven of screen descriptor come first; the descriptor's flags are
    // byte 10.
    if (d.size() < 13 || (d.compare(0, 6, "GIF89a") != 0 && d.compare(0, 6, "GIF87a") != 0))
        return fail("no GIF header");
    size_t p = 13;
    auto u8 = [&](size_t at) { return uint8_t(d[at]); };
    auto colour_table = [&](uint8_t flags) {
        // Bit 7 says a table follows, and the low three bits n give it 2^(n+1) entries of three
        // bytes: n = 7 skips 768 bytes.
        if (flags & 0x80) p += 3u * (2u << (flags & 7));
    };
    auto sub_blocks = [&]() {
        while (p < d.size()) {
            uint8_t n = u8(p++);
            if (n == 0) return true;
            // May step past the end of the data; the loop then stops and the chain counts as cut
            // off, since no zero length was met.
            p += n;
        }
        return false;
    };
    colour_table(u8(10));
    while (p < d.size()) {
        uint8_t kind = u8(p++);
        if (kind == 0x3B) {
            if (frames) *frames = images;
            if (p != d.size()) return fail("bytes after the trailer");
            return true;
        }
        if (kind == 0x21) {
            ++p;  // label
            if (!sub_blocks()) return fail("cut off in an extension");
        } else if (kind == 0x2C) {
            // Checked first because the flags are read directly, from the last of the descriptor's
            // nine bytes.
            if (p + 9 > d.size()) return fail("cut off in an image descriptor");
            uint8_t flags = u8(p + 8);
            p += 9;
            colour_table(flags);
            ++p;  // LZW minimum code size
            if (!sub_blocks()) return fail("cut off in image data");
            ++images;
        } else {
            return fail("unknown block " + std::to_string(kind) + " at " + std::to_string(p - 1));
        }
    }
    return fail("no trailer (cut off after " + std::to_string(images) + " images)");
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting makes the result comparable. A directory that cannot
    // be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace m13test
