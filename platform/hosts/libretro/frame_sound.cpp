#include "platform/hosts/libretro/frame_sound.h"

#include <cmath>
#include <deque>

#include "platform/machine/machine.h"

namespace pc::retro {

namespace {

// Loud enough to hear, with room for the WAV beside it.
constexpr int kSpeakerLevel = 8000;
constexpr int kPlayedShift = 7;  // 8-bit samples to about half of full scale

struct Sounded {
    double start_ns, end_ns;
    uint32_t hz;
};

class SpeakerAndWav : public FrameSound {
  public:
    explicit SpeakerAndWav(std::vector<uint8_t> played) : played_(std::move(played)) {}

    void tone(double start_ns, double end_ns, uint32_t hz) override {
        if (hz > 0 && end_ns > start_ns) tones_.push_back({start_ns, end_ns, hz});
    }

    void samples(int64_t first, int count, int16_t* stereo) override {
        const Speaker& s = machine().speaker;
        double from_ns = double(first) * 1e9 / kSoundRate;
        // Tones over before this span are heard no more.
        while (!tones_.empty() && tones_.front().end_ns <= from_ns) tones_.pop_front();
        for (int i = 0; i < count; ++i) {
            int64_t n = first + i;
            double t = double(n) * 1e9 / kSoundRate;
            int v = 0;
            for (const Sounded& tone : tones_) v += square(tone, t);
            if (s.on) v += square({s.start_ns, t + 1, s.hz}, t);
            if (n < int64_t(played_.size())) v += (int(played_[size_t(n)]) - 128) << kPlayedShift;
            int16_t clipped = int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
            stereo[2 * i] = stereo[2 * i + 1] = clipped;
        }
    }

  private:
    static int square(const Sounded& tone, double t) {
        if (t < tone.start_ns || t >= tone.end_ns || tone.hz == 0) return 0;
        double cycles = (t - tone.start_ns) * 1e-9 * tone.hz;
        return cycles - std::floor(cycles) < 0.5 ? kSpeakerLevel : -kSpeakerLevel;
    }

    std::deque<Sounded> tones_;
    std::vector<uint8_t> played_;
};

}  // namespace

std::unique_ptr<FrameSound> make_frame_sound(std::vector<uint8_t> played) {
    return std::make_unique<SpeakerAndWav>(std::move(played));
}

}  // namespace pc::retro
