// SPDX-License-Identifier: MIT
#pragma once
// A recording of a run, in the format its file name asks for:
//   .gif   an animated GIF, silent (image_out.h)
//   .png   an animated PNG, silent: every frame exact at 320 x 200, each
//          lasting until the picture changed (apng_out.h)
//   .mkv   lossless video (FFV1, every frame exact) with the sound track
//          losslessly (FLAC); the frames as they changed, with their times
//   .webm  VP9 video and Opus sound, 70 frames a second
//   .mp4   H.264 video and AAC sound, 70 frames a second
//   .wav   the sound track alone (wav_out.h)
// The video formats go through FFmpeg's libraries (video_out.h) where the
// build has them. Every recording covers virtual time from the run's start
// (or from RecordSettings::start_ms; what was shown before the first frame
// is black) to finish(), and its
// file is written whole or not at all (file_out.h).

#include <memory>
#include <string>

#include "platform/output/file_out.h"
#include "platform/output/frame.h"
#include "platform/output/sound_track.h"

namespace pc {

class Recorder {
  public:
    virtual ~Recorder() = default;
    // Opens the file; false with one line naming it and the reason.
    virtual bool start(const std::string& path, std::string& error) = 0;
    virtual bool active() const = 0;
    // The frame shown at a retrace at virtual time `ms` (frames come in
    // order of time). A recording with sound reads the track up to `ms`.
    virtual void frame(const Frame& f, double ms) = 0;
    // Ends the recording at virtual time `ms` and commits the file (`dac`:
    // the palette of a run that never showed a frame).
    virtual bool finish(double ms, const uint8_t (*dac)[3], std::string& error) = 0;
    // The file written so far (for the signal path).
    virtual FileOut& file() = 0;
};

// A recorder that writes one file and is active from start to finish.
class FileRecorder : public Recorder {
  public:
    bool active() const override { return started_; }
    FileOut& file() override { return out_; }

  protected:
    FileOut out_;
    bool started_ = false;
};

enum class RecordFormat { Gif, Png, Mkv, Webm, Mp4, Wav };

// The picture of a video: 320 x 200 at the CRT's 4:3, every source pixel
// `scale` output pixels wide; 0 is the smallest scale that makes the video
// at least 640 x 480.
constexpr int kMaxRecordScale = 8;
int record_scale_or_default(int scale);

struct RecordSettings {
    int scale = 0;
    // The run's sound, read by the formats that have sound (not owned; null
    // is silence).
    const SoundTrack* sound = nullptr;
    // The virtual time the recording begins at: 0 for the run's start, or
    // the moment a recording was started mid-run (hand it the frame shown
    // then, at that moment, first). A GIF begins at its first frame.
    double start_ms = 0;
};

// The format a file name asks for by its extension (in any case); false
// with one line when it names none this build can write.
bool record_format(const std::string& path, RecordFormat& format, std::string& error);

// The extension of a recording the user starts while the program runs: a
// video with its sound where this build can write one (.mp4, which plays
// everywhere and costs the least per minute, else .webm, else .mkv), else
// .gif.
const char* live_record_extension();

// The recorder for a file name, not yet started; null with one line when
// the name or the settings are refused (an unknown extension, a scale out
// of range, a video format this build or its libraries cannot write).
std::unique_ptr<Recorder> make_recorder(const std::string& path, const RecordSettings& settings,
                                        std::string& error);

}  // namespace pc
