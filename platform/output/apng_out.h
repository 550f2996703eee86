// SPDX-License-Identifier: MIT
#pragma once
// An animated PNG of a run: every frame exact, 8-bit RGB at 320 x 200 (a
// pHYs chunk gives the 5:6 pixel shape of the CRT's 4:3), each frame
// lasting until the picture changed, to the millisecond of virtual time, so
// that the delays add up to the run's length. After the first frame only
// the rectangle that changed is stored. The frame count in the header is
// written at the end: a file is patched in place; a pipe or a device gets
// the whole file at the end, held in memory until then.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/output/recorder.h"

namespace pc {

class ApngRecorder : public FileRecorder {
  public:
    explicit ApngRecorder(double start_ms = 0) : start_ms_(start_ms) {}
    bool start(const std::string& path, std::string& error) override;
    void frame(const Frame& f, double ms) override;
    bool finish(double ms, const uint8_t (*dac)[3], std::string& error) override;

  private:
    void put(const void* data, size_t n);
    void chunk(const char type[4], const std::vector<uint8_t>& data);
    void write_pending(double end_ms);
    void write_piece(int x0, int y0, int x1, int y1, long delay_ms);

    double start_ms_;
    bool in_memory_ = false;  // the output cannot seek: the file is kept here
    std::string memory_;
    int64_t actl_at_ = 0;  // where the animation control chunk starts
    uint32_t sequence_ = 0, frames_ = 0;
    bool have_pending_ = false, wrote_any_ = false;
    uint64_t pending_serial_ = 0;
    double pending_ms_ = 0;
    long written_ms_ = 0;                     // milliseconds of frames written so far
    std::vector<uint8_t> pending_, written_;  // 320 x 200 x RGB
    std::vector<uint8_t> rgb_, rows_, packed_;
};

}  // namespace pc
