// SPDX-License-Identifier: MIT
#pragma once
// The sound of a run as 16-bit stereo samples at 44100 Hz: the PC speaker's
// square wave and the sound card's WAV input played aloud, mixed. Sample n
// covers virtual time [n / 44100 s, (n + 1) / 44100 s), so the track is in
// step with the frames to the sample and depends on virtual time alone: the
// same run gives the same samples, headless or live.
//
// The speaker is the PC's: channel 2 of the timer counts down a whole
// divisor, 1193182 / hz, of its 1,193,182 Hz clock, so the pitch heard is
// 1193182 / divisor, and its output is high for the first half of each count
// (the larger half when the divisor is odd) and low for the rest. Each
// sample is the mean of that wave over the sample's span, so clicks shorter
// than a sample and edges between samples keep their share.
//
// A recording reads the track through a SoundCursor as its frames come; a
// host that hands sound on frame by frame (a frontend asking for the samples
// of each of its frames) keeps a cursor of its own.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/devices/speaker.h"

namespace pc {

// Sound as a file holds it: interleaved 16-bit samples of `channels`
// channels at `rate` Hz.
struct PcmSound {
    std::vector<int16_t> samples;
    int channels = 1;
    int rate = 44100;
};

class SoundTrack {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr double kTimerHz = 1193182.0;
    // The speaker's level: the live hosts play its square wave at +-6000.
    static constexpr int kSpeakerLevel = 6000;

    // A tone starts at virtual time start_ms and sounds until tone_off (a
    // new tone_on ends the one sounding). Times never go back: a tone that
    // starts before a part of the track already read is heard from there on.
    void tone_on(double start_ms, uint32_t hz);
    void tone_off(double end_ms);
    // A whole tone, as the speaker logs it.
    void add_tone(const Tone& t);

    // The sound card's input file played aloud from virtual time 0:
    // interleaved 16-bit samples of `channels` channels at `rate` Hz (mono is
    // heard on both sides, channels past the second are left out; another
    // rate is resampled, linearly, between neighbouring samples).
    void set_input(std::vector<int16_t> samples, int channels, int rate);
    // The same, shared with whoever else plays it (a live host).
    void set_input(std::shared_ptr<const PcmSound> input);
    bool has_input() const { return input_frames_ > 0; }

    // Samples [first, first + frames) as interleaved stereo pairs.
    void render(int64_t first, int64_t frames, int16_t* out) const;

    // The number of whole samples in virtual time [0, ms).
    static int64_t samples_until(double ms);
    // The speaker's pitch for a requested frequency (0 for no tone).
    static double pitch(uint32_t hz);

  private:
    struct Span {
        double start_s, end_s;  // end: infinity while it sounds
        uint32_t hz;
    };
    // The speaker's wave over [t0, t1) seconds, as a mean in -1..1.
    double speaker_mean(double t0, double t1, size_t& from) const;
    int input_at(int64_t n, int side) const;

    std::vector<Span> tones_;  // in order of start, not overlapping
    std::shared_ptr<const PcmSound> input_;
    int64_t input_frames_ = 0;
    int input_channels_ = 1, input_rate_ = kRate;
};

// Reads a track in order, one piece at a time.
class SoundCursor {
  public:
    // Reads from sample `first` on.
    explicit SoundCursor(const SoundTrack& track, int64_t first = 0) : track_(&track), at_(first) {}
    // Appends the samples up to virtual time ms that were not yet read;
    // returns how many stereo samples it appended.
    int64_t read_until(double ms, std::vector<int16_t>& out);
    // Appends the next `frames` stereo samples.
    void read(int64_t frames, std::vector<int16_t>& out);
    // The number of the next sample to read.
    int64_t position() const { return at_; }

  private:
    const SoundTrack* track_;
    int64_t at_;
};

}  // namespace pc
