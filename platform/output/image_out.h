// SPDX-License-Identifier: MIT
#pragma once
// Pictures of the screen: snapshots (the raw dump and a PNG) and the GIF
// recording of a run. Failures come back as one line naming the file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/output/file_out.h"
#include "platform/output/frame.h"
#include "platform/output/recorder.h"

namespace pc {

// 64,000 bytes of video memory, then 768 bytes of DAC (6-bit r, g, b).
bool write_vga_dump(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3],
                    std::string* error = nullptr);
bool write_png(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3],
               std::string* error = nullptr);

// An animated GIF of the frames shown: each frame lasts until the next one
// changed the picture (virtual time), only the rectangle that changed is
// stored, and a frame gets a local colour map when the palette changed.
class GifRecorder : public Recorder {
  public:
    GifRecorder();
    ~GifRecorder() override;
    bool start(const std::string& path, std::string& error) override;
    bool active() const override;
    // A frame shown at a retrace at virtual time `ms`.
    void frame(const Frame& f, double ms) override;
    // Ends the file (with a black frame when nothing was ever shown).
    bool finish(double ms, const uint8_t (*dac)[3], std::string& error) override;
    // Output the recording has written so far (for the signal path).
    FileOut& file() override { return out_; }

  private:
    struct Held {
        std::vector<uint8_t> pixels = std::vector<uint8_t>(kVideoBytes);
        uint8_t dac[256][3] = {};
        double ms = 0;
        uint64_t serial = 0;
    };
    void write_pending(double end_ms);
    void begin_file(const uint8_t (*dac)[3], double ms);

    void* gif_ = nullptr;  // GifFileType
    FileOut out_;
    bool have_pending_ = false;
    Held pending_;       // shown, delay not yet known
    Held last_written_;  // what a viewer shows now
    bool wrote_any_ = false;
    uint8_t global_dac_[256][3] = {};
    long written_cs_ = 0;  // centiseconds of frames written so far
};

}  // namespace pc
