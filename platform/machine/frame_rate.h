// SPDX-License-Identifier: MIT
#pragma once
// The figures of the frame-rate line (--fps, F2), measured over each second
// of wall time: the new pictures the host was given to show, and the share
// of the time the machine worked rather than waited for virtual time (the
// host's sleeps that hold it to the wall clock, its idle waits for a key
// and a pause). Only wall time goes in, from the caller: the meter reads
// no clock of its own.

#include <cstdint>
#include <string>

namespace pc {

class FrameRateMeter {
  public:
    // Measures afresh from wall time `now` (seconds).
    void start(double now);
    // The host was given a picture to show; one it has already had (the
    // same serial) is no new frame.
    void frame(uint64_t serial);
    // The machine waited this long.
    void waited(double seconds);
    // At wall time `now`: once a second has passed, the figures of that
    // second become the text. True when the text changed.
    bool update(double now);
    // "FPS: ..." until the first second is over, then two lines:
    // "FPS:  35.0" and "Load: 12.5%".
    const std::string& text() const { return text_; }

  private:
    double begun_ = 0;
    uint64_t frames_ = 0;
    uint64_t last_serial_ = 0;
    double waited_ = 0;
    std::string text_ = "FPS: ...";
};

}  // namespace pc
