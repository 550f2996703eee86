// SPDX-License-Identifier: MIT
// The write loop of the picture's bytes, never blocking on the terminal
// (output.h).

#include "platform/hosts/term/output.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pc {

bool TermOutput::flush() {
    while (at_ < kept_.size()) {
        // Non-blocking for this write only: the descriptor is shared with
        // the shell, which must get it back as it was.
        int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        ssize_t n = write(fd_, kept_.data() + at_, kept_.size() - at_);
        int err = errno;
        if (flags >= 0) fcntl(fd_, F_SETFL, flags);
        if (n > 0) {
            at_ += size_t(n);
        } else if (n < 0 && err == EINTR) {
            continue;
        } else if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
            return false;
        } else {
            at_ = kept_.size();  // the terminal is gone
        }
    }
    kept_.clear();
    at_ = 0;
    return true;
}

void TermOutput::send(const std::string& bytes) {
    if (at_ > 0 && at_ == kept_.size()) {
        kept_.clear();
        at_ = 0;
    }
    kept_ += bytes;
    flush();
}

void TermOutput::drain() {
    while (!flush()) {
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, 1000) <= 0) break;  // a terminal that stopped reading
    }
}

}  // namespace pc
