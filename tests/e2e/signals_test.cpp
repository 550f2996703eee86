// SPDX-License-Identifier: MIT
// How a run ends when it is told to from outside: SIGTERM (a screen saver
// switching hacks), SIGHUP (a terminal closing), SIGQUIT, a second Ctrl-C, a
// closed pipe. The recording and the dumps are finished, no half-written
// file is left, and the process then dies of the signal itself, so that
// whoever started it sees why it ended. A run stuck where it cannot finish
// still ends.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "tests/support/run.h"
#include "tests/support/spawn.h"

namespace {

using m13test::Ended;
using m13test::read_file;
using m13test::spawn;
using m13test::Spawned;

void sleep_ms(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Waits until the recording has begun: its temporary file is there.
bool recording_started(const std::string& dir) {
    for (int i = 0; i < 2000; ++i) {
        for (const std::string& n : m13test::list_dir(dir))
            if (n.rfind("x.gif.", 0) == 0) return true;
        sleep_ms(5);
    }
    return false;
}

// The run left a whole recording and its dumps, and nothing else.
void expect_finished(const std::string& dir, const std::string& what) {
    std::string why;
    int frames = 0;
    EXPECT_TRUE(m13test::gif_complete(read_file(dir + "/x.gif"), &frames, &why))
        << what << ": " << why;
    EXPECT_GT(frames, 0) << what;
    EXPECT_EQ(m13test::list_dir(dir), (std::vector<std::string>{"text.bin", "text.txt", "x.gif"}))
        << what;
}

TEST(Signals, EachFinishesTheRunThenKillsIt) {
    struct Case {
        const char* what;
        std::vector<int> signals;
    } cases[] = {
        {"SIGTERM", {SIGTERM}},
        {"SIGHUP", {SIGHUP}},
        {"SIGQUIT", {SIGQUIT}},
    };
    for (const Case& c : cases) {
        std::string dir = m13test::temp_dir("signal");
        // puddle never ends by itself: the signal always finds it running.
        Spawned s = spawn("puddle", {"--headless", "--out=" + dir, "--record=x.gif"});
        m13test::ReapOnExit reap(s);
        ASSERT_TRUE(recording_started(dir)) << c.what;
        sleep_ms(300);
        for (int sig : c.signals) kill(s.pid, sig);
        Ended e = m13test::wait_end(s, 60);
        ASSERT_FALSE(e.hung) << c.what;
        EXPECT_EQ(e.signal, c.signals.back()) << c.what << " exit " << e.exit_code << "\n" << e.err;
        EXPECT_EQ(e.err, "") << c.what;
        expect_finished(dir, c.what);
    }
}

TEST(Signals, CtrlCTwiceFinishesTheRun) {
    // The first Ctrl-C is the program's Esc; when the second comes before
    // the program has ended by it, the run ends of SIGINT. Either way the
    // files are whole.
    for (int gap_ms : {0, 1, 20}) {
        std::string dir = m13test::temp_dir("sigint");
        Spawned s = spawn("puddle", {"--headless", "--out=" + dir, "--record=x.gif"});
        m13test::ReapOnExit reap(s);
        ASSERT_TRUE(recording_started(dir));
        sleep_ms(300);
        kill(s.pid, SIGINT);
        sleep_ms(gap_ms);
        kill(s.pid, SIGINT);
        Ended e = m13test::wait_end(s, 60);
        ASSERT_FALSE(e.hung);
        EXPECT_TRUE(e.signal == SIGINT || (e.signal == 0 && e.exit_code == 0))
            << "gap " << gap_ms << ": signal " << e.signal << " exit " << e.exit_code;
        expect_finished(dir, "SIGINT twice, gap " + std::to_string(gap_ms) + " ms");
    }
}

TEST(Signals, ClosedPipeOnStandardOutputEndsLikeAnyPipeline) {
    // fireworks' counts line goes into a pipe whose reader is gone.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    std::string dir = m13test::temp_dir("sigpipe");
    m13test::SpawnOptions o;
    o.out_fd = fds[1];
    Spawned s = spawn("fireworks",
                      {"--headless", "--out=" + dir, "--record=x.gif", "--input=t3000 key Esc"}, o);
    m13test::ReapOnExit reap(s);
    close(fds[1]);
    Ended e = m13test::wait_end(s, 60);
    ASSERT_FALSE(e.hung);
    EXPECT_EQ(e.signal, SIGPIPE) << "exit " << e.exit_code << "\n" << e.err;
    EXPECT_EQ(e.err, "") << "a closed pipe needs no message";
    expect_finished(dir, "SIGPIPE");
}

TEST(Signals, ARunStuckInAWriteStillEnds) {
    // The recording goes into a pipe that is read by nobody: once it is
    // full, the run is stuck in a write and never reaches the point where it
    // would finish. The signal still ends it, after a grace time or at the
    // second signal, with no file left behind.
    for (int count : {1, 2}) {
        std::string dir = m13test::temp_dir("stuck");
        std::string fifo = dir + "/pipe.gif";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        Spawned s = spawn("puddle", {"--headless", "--out=" + dir, "--record=" + fifo});
        m13test::ReapOnExit reap(s);
        // Full once the pipe's 64 KiB are written: puddle records far more
        // than that in a second.
        sleep_ms(1000);
        for (int i = 0; i < count; ++i) {
            kill(s.pid, SIGTERM);
            sleep_ms(50);
        }
        Ended e = m13test::wait_end(s, 30);
        close(reader);
        ASSERT_FALSE(e.hung) << count << " signals";
        EXPECT_EQ(e.signal, SIGTERM) << count << " signals, exit " << e.exit_code << "\n" << e.err;
        EXPECT_EQ(m13test::list_dir(dir), std::vector<std::string>{"pipe.gif"}) << count;
    }
}

}  // namespace
