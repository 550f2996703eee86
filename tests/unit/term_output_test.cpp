// SPDX-License-Identifier: MIT
// The picture's output to a terminal that does not keep up: it waits, it
// never blocks.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/hosts/term/output.h"

namespace {

TEST(TermOutput, ATerminalThatDoesNotKeepUpMakesItWaitNotBlock) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pc::TermOutput out(fds[1]);
    std::string frame(1 << 20, 'x');  // more than a pipe holds
    out.send(frame);
    EXPECT_TRUE(out.busy()) << "a megabyte went into a pipe nobody reads";
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
    // The reader catches up: the rest goes.
    std::string got;
    char buf[65536];
    while (got.size() < frame.size()) {
        out.flush();
        ssize_t n = read(fds[0], buf, sizeof buf);
        ASSERT_GT(n, 0);
        got.append(buf, size_t(n));
    }
    EXPECT_TRUE(out.flush());
    EXPECT_FALSE(out.busy());
    EXPECT_EQ(got, frame);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
