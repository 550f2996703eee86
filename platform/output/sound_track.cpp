// SPDX-License-Identifier: MIT
#include "platform/output/sound_track.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

constexpr double kOpen = std::numeric_limits<double>::infinity();

// The timer's divisor for a frequency: a whole count of its clock, at most
// the 65,536 of a count register loaded with 0.
uint32_t divisor(uint32_t hz) {
    uint32_t d = uint32_t(SoundTrack::kTimerHz) / hz;
    return std::clamp<uint32_t>(d, 1, 65536);
}

int16_t clamp16(long v) {
    return int16_t(std::clamp<long>(v, -32768, 32767));
}

}  // namespace

double SoundTrack::pitch(uint32_t hz) {
    return hz == 0 ? 0.0 : kTimerHz / divisor(hz);
}

int64_t SoundTrack::samples_until(double ms) {
    if (!(ms > 0)) return 0;
    // A tolerance far below one sample, so that a moment computed as a sum
    // of frame periods still counts the sample that ends exactly there.
    return int64_t(std::floor(ms * kRate / 1000.0 + 1e-6));
}

void SoundTrack::tone_on(double start_ms, uint32_t hz) {
    double start = start_ms / 1000.0;
    if (!tones_.empty()) {
        Span& last = tones_.back();
        start = std::max(start, last.start_s);
        if (last.end_s > start) last.end_s = start;
    }
    tones_.push_back({start, kOpen, hz});
}

void SoundTrack::tone_off(double end_ms) {
    if (tones_.empty() || tones_.back().end_s != kOpen) return;
    Span& last = tones_.back();
    last.end_s = std::max(end_ms / 1000.0, last.start_s);
}

void SoundTrack::add_tone(const Tone& t) {
    tone_on(t.start_ms, t.hz);
    tone_off(t.start_ms + t.length_ms);
}

void SoundTrack::set_input(std::vector<int16_t> samples, int channels, int rate) {
    set_input(std::make_shared<const PcmSound>(PcmSound{std::move(samples), channels, rate}));
}

void SoundTrack::set_input(std::shared_ptr<const PcmSound> input) {
    input_ = std::move(input);
    input_channels_ = input_ ? std::max(input_->channels, 1) : 1;
    input_rate_ = input_ && input_->rate > 0 ? input_->rate : kRate;
    // A last frame cut short is left out.
    input_frames_ = input_ ? int64_t(input_->samples.size()) / input_channels_ : 0;
}

// One side of the input at output sample n: between the input's samples
// before and after n's moment, by how far it lies between them.
int SoundTrack::input_at(int64_t n, int side) const {
    int64_t frames = input_frames_;
    int channel = std::min(side, input_channels_ - 1);
    auto at = [&](int64_t i) {
        return i < frames ? int(input_->samples[size_t(i * input_channels_ + channel)]) : 0;
    };
    if (input_rate_ == kRate) return at(n);
    int64_t pos = n * input_rate_;
    int64_t i = pos / kRate, rem = pos % kRate;
    if (i >= frames) return 0;
    if (rem == 0) return at(i);
    return int(std::lround((double(at(i)) * double(kRate - rem) + double(at(i + 1)) * double(rem)) /
                           double(kRate)));
}

double SoundTrack::speaker_mean(double t0, double t1, size_t& from) const {
    while (from < tones_.size() && tones_[from].end_s <= t0) ++from;
    double sum = 0;
    for (size_t i = from; i < tones_.size() && tones_[i].start_s < t1; ++i) {
        const Span& s = tones_[i];
        if (s.hz == 0) continue;
        double a = std::max(t0, s.start_s) - s.start_s, b = std::min(t1, s.end_s) - s.start_s;
        if (b <= a) continue;
        uint32_t d = divisor(s.hz);
        double period = d / kTimerHz, high = ((d + 1) / 2) / kTimerHz;
        // The wave's integral from the tone's start to u: whole periods
        // (high minus low), then the part of the last one.
        auto integral = [&](double u) {
            double whole = std::floor(u / period);
            double r = u - whole * period;
            if (r < 0) r = 0;
            if (r > period) r = period;
            return whole * (2 * high - period) + (r < high ? r : 2 * high - r);
        };
        sum += integral(b) - integral(a);
    }
    return sum / (t1 - t0);
}

void SoundTrack::render(int64_t first, int64_t frames, int16_t* out) const {
    if (frames <= 0) return;
    // The first tone that may still sound at the first sample.
    double t_first = double(first) / kRate;
    size_t from = size_t(std::partition_point(tones_.begin(), tones_.end(),
                                              [&](const Span& s) { return s.end_s <= t_first; }) -
                         tones_.begin());
    bool input = has_input();
    for (int64_t k = 0; k < frames; ++k) {
        int64_t n = first + k;
        double t0 = double(n) / kRate, t1 = double(n + 1) / kRate;
        long speaker = 0;
        if (from < tones_.size()) speaker = std::lround(kSpeakerLevel * speaker_mean(t0, t1, from));
        long left = speaker, right = speaker;
        if (input) {
            left += input_at(n, 0);
            right += input_at(n, 1);
        }
        out[2 * k] = clamp16(left);
        out[2 * k + 1] = clamp16(right);
    }
}

int64_t SoundCursor::read_until(double ms, std::vector<int16_t>& out) {
    int64_t frames = SoundTrack::samples_until(ms) - at_;
    if (frames <= 0) return 0;
    read(frames, out);
    return frames;
}

void SoundCursor::read(int64_t frames, std::vector<int16_t>& out) {
    if (frames <= 0) return;
    size_t old = out.size();
    out.resize(old + size_t(frames) * SoundTrack::kChannels);
    track_->render(at_, frames, out.data() + old);
    at_ += frames;
}

}  // namespace pc
