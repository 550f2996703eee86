// SPDX-License-Identifier: MIT
#pragma once
// The picture's bytes on their way to a terminal that may not keep up: what
// it cannot take now is kept and sent first, and while anything is kept the
// display encodes no new frame (it drops them), so the picture shown is
// never more than one frame behind and keys are read on time.

#include <cstddef>
#include <string>

namespace pc {

class TermOutput {
  public:
    explicit TermOutput(int fd) : fd_(fd) {}
    // Sends what it can of what is kept without blocking; true when all went.
    bool flush();
    // Keeps `bytes` after what is kept and sends what it can now.
    void send(const std::string& bytes);
    // Sends everything, waiting as long as needed (leaving the picture).
    void drain();
    bool busy() const { return at_ < kept_.size(); }
    size_t kept() const { return kept_.size() - at_; }

  private:
    int fd_;
    std::string kept_;
    size_t at_ = 0;
};

}  // namespace pc
