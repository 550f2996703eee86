// SPDX-License-Identifier: MIT
#include "platform/machine/frame_rate.h"

#include <algorithm>
#include <cstdio>

namespace pc {

void FrameRateMeter::start(double now) {
    begun_ = now;
    frames_ = 0;
    waited_ = 0;
    text_ = "FPS: ...";
}

void FrameRateMeter::frame(uint64_t serial) {
    // The last serial outlives start() and update(), so a picture still on show isn't counted
    // again in a new period.
    if (serial == last_serial_) return;
    last_serial_ = serial;
    ++frames_;
}

void FrameRateMeter::waited(double seconds) {
    if (seconds > 0) waited_ += seconds;
}

bool FrameRateMeter::update(double now) {
    double span = now - begun_;
    if (span < 1.0) return false;
    // With 70 frames and 1.0 s waited in a span of 1.25 s, the text reads 56.0 and 20.0%.
    double load = std::clamp(1.0 - waited_ / span, 0.0, 1.0) * 100.0;
    char line[64];
    std::snprintf(line, sizeof line, "FPS:  %.1f\nLoad: %.1f%%", double(frames_) / span, load);
    begun_ = now;
    frames_ = 0;
    waited_ = 0;
    // The figures are compared as rounded text, and a new period has begun either way.
    if (text_ == line) return false;
    text_ = line;
    return true;
}

}  // namespace pc
