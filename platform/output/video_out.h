// SPDX-License-Identifier: MIT
#pragma once
// Video recordings with their sound track, through FFmpeg's libraries:
//   .mkv   FFV1 (lossless RGB: every frame exact) and FLAC (lossless). The
//          frames as they changed, each with its virtual time to the
//          millisecond and lasting until the next: FFV1 stores every frame
//          whole, so a picture that stands still costs nothing this way.
//   .webm  VP9 and Opus, and
//   .mp4   H.264 and AAC: 70 frames a second of virtual time, one at each
//          retrace of the VGA (the last picture again where the machine took
//          none). Those codecs store an unchanged frame in a few bytes, and
//          players, editors and sites that take shared video handle a
//          constant rate best.
// The picture is the frame at 4:3 (video_picture.h); the sound the run's
// track from virtual time 0, sample for sample (Opus at its 48 kHz).

#include <memory>
#include <string>

#include "platform/output/recorder.h"

namespace pc {

class VideoRecorder : public Recorder {
  public:
    VideoRecorder(RecordFormat format, const RecordSettings& settings);
    ~VideoRecorder() override;
    // Whether this build and its libraries can write the format; false with
    // what is missing.
    static bool available(RecordFormat format, std::string& why);

    bool start(const std::string& path, std::string& error) override;
    bool active() const override;
    void frame(const Frame& f, double ms) override;
    bool finish(double ms, const uint8_t (*dac)[3], std::string& error) override;
    FileOut& file() override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
