// SPDX-License-Identifier: MIT
// The run's sound track: the PC speaker's square wave at the pitch the
// timer's whole divisor gives, where and as long as the tone sounded, to the
// sample; the sound card's WAV input in it, mixed; and a track read piece by
// piece (as a frontend asks for each frame's samples) equal to the whole.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/output/sound_track.h"

namespace {

using pc::SoundCursor;
using pc::SoundTrack;

std::vector<int16_t> render(const SoundTrack& t, int64_t first, int64_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    t.render(first, frames, out.data());
    return out;
}

// The left side of stereo samples.
std::vector<int> left(const std::vector<int16_t>& s) {
    std::vector<int> l;
    for (size_t i = 0; i < s.size(); i += 2) l.push_back(s[i]);
    return l;
}

struct Heard {
    double start_ms = -1, end_ms = -1, hz = 0;
};

// Where the sound is not silent, and its pitch from the rising edges.
Heard hear(const std::vector<int>& l) {
    Heard h;
    long first = -1, last = -1;
    std::vector<double> rises;
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i] != 0) {
            if (first < 0) first = long(i);
            last = long(i);
        }
        if (i > 0 && l[i - 1] < 0 && l[i] >= 0) rises.push_back(double(i));
    }
    if (first < 0) return h;
    h.start_ms = first * 1000.0 / SoundTrack::kRate;
    h.end_ms = (last + 1) * 1000.0 / SoundTrack::kRate;
    if (rises.size() >= 2)
        h.hz = (rises.size() - 1) * double(SoundTrack::kRate) / (rises.back() - rises.front());
    return h;
}

TEST(RecordSound, BeepsSoundAtThePcsPitchWhereAndAsLongAsTheToneWas) {
    struct Case {
        uint32_t hz;
        double start_ms, length_ms;
        double pitch;  // 1193182 / (1193182 / hz)
    } cases[] = {
        {440, 20.0, 250.0, 1193182.0 / 2711},
        {1000, 103.25, 100.0, 1193182.0 / 1193},
        {750, 0.0, 60.0, 1193182.0 / 1590},
        {3000, 333.3, 40.0, 1193182.0 / 397},
    };
    for (const Case& c : cases) {
        SoundTrack t;
        t.add_tone({c.start_ms, c.hz, c.length_ms});
        Heard h = hear(left(render(t, 0, SoundTrack::kRate / 2)));
        EXPECT_NEAR(h.start_ms, c.start_ms, 1.0) << c.hz;
        EXPECT_NEAR(h.end_ms, c.start_ms + c.length_ms, 1.0) << c.hz;
        EXPECT_NEAR(h.hz, c.pitch, c.pitch * 0.002) << c.hz;
        EXPECT_DOUBLE_EQ(SoundTrack::pitch(c.hz), c.pitch);
    }
}

TEST(RecordSound, TheSquareWaveIsHighThenLowAtTheSpeakersLevelAndAClickKeepsItsShare) {
    SoundTrack t;
    t.add_tone({0.0, 100, 200.0});  // 10 ms periods: 441 samples
    std::vector<int> l = left(render(t, 0, 882));
    EXPECT_EQ(l[0], SoundTrack::kSpeakerLevel);
    EXPECT_EQ(l[200], SoundTrack::kSpeakerLevel);
    EXPECT_EQ(l[300], -SoundTrack::kSpeakerLevel);
    EXPECT_EQ(l[441 + 10], SoundTrack::kSpeakerLevel);
    // A click of half a sample is half a sample's level.
    SoundTrack click;
    double half = 0.5 * 1000.0 / SoundTrack::kRate;
    click.add_tone({10 * 1000.0 / SoundTrack::kRate, 100, half});
    std::vector<int> c = left(render(click, 0, 20));
    EXPECT_EQ(c[10], SoundTrack::kSpeakerLevel / 2);
    EXPECT_EQ(c[9], 0);
    EXPECT_EQ(c[11], 0);
}

TEST(RecordSound, AToneSoundingUntilItsEndIsTheSameAsTheLoggedTone) {
    SoundTrack logged, live;
    logged.add_tone({12.5, 880, 30.0});
    logged.add_tone({42.5, 660, 10.0});
    live.tone_on(12.5, 880);
    live.tone_on(42.5, 660);  // ends the first
    live.tone_off(52.5);
    EXPECT_EQ(render(live, 0, 4410), render(logged, 0, 4410));
}

TEST(RecordSound, TheWavInputIsInTheTrackMixedWithTheSpeaker) {
    // Stereo at the track's rate: the samples as they are.
    std::vector<int16_t> stereo;
    for (int i = 0; i < 1000; ++i) {
        stereo.push_back(int16_t(i * 7 - 3000));
        stereo.push_back(int16_t(-i * 5));
    }
    SoundTrack t;
    t.set_input(stereo, 2, SoundTrack::kRate);
    EXPECT_EQ(render(t, 0, 1000), stereo);
    // After its end: silence.
    EXPECT_EQ(render(t, 1000, 10), std::vector<int16_t>(20, 0));

    // Mono at half the rate: both sides, every second sample the file's and
    // the ones between them halfway (the last one halfway to the silence
    // after the end).
    SoundTrack m;
    m.set_input({100, 300, -500, 700}, 1, SoundTrack::kRate / 2);
    std::vector<int16_t> got = render(m, 0, 8);
    std::vector<int16_t> want = {100,  100,  200, 200, 300, 300, -100, -100,
                                 -500, -500, 100, 100, 700, 700, 350,  350};
    EXPECT_EQ(got, want);

    // With a tone: the sum, held to 16 bits.
    SoundTrack loud;
    loud.set_input(std::vector<int16_t>(2000, 30000), 2, SoundTrack::kRate);
    loud.add_tone({0.0, 100, 20.0});
    std::vector<int> l = left(render(loud, 0, 1000));
    EXPECT_EQ(l[10], 32767);                               // 30000 + 6000, held
    EXPECT_EQ(l[300], 30000 - SoundTrack::kSpeakerLevel);  // the low half
    EXPECT_EQ(l[900], 30000);                              // the tone is over
}

TEST(RecordSound, ReadingFrameByFrameGivesEachFramesSamplesAndTheWholeTrack) {
    SoundTrack t;
    t.add_tone({5.0, 523, 700.0});
    t.tone_on(900.0, 1200);
    t.set_input(std::vector<int16_t>(100000, 1234), 2, SoundTrack::kRate);
    std::vector<int16_t> whole = render(t, 0, SoundTrack::kRate);
    struct Case {
        double hz;
        int64_t per_frame;
    } cases[] = {{60.0, 735}, {70.0, 630}, {50.0, 882}};
    for (const Case& c : cases) {
        SoundCursor cursor(t);
        std::vector<int16_t> pieces;
        for (int k = 1; k <= int(c.hz); ++k) {
            int64_t n = cursor.read_until(k * 1000.0 / c.hz, pieces);
            EXPECT_EQ(n, c.per_frame) << c.hz << " frame " << k;
        }
        EXPECT_EQ(cursor.position(), SoundTrack::kRate);
        EXPECT_EQ(pieces, whole) << c.hz;
        // A moment already read gives nothing more.
        EXPECT_EQ(cursor.read_until(500.0, pieces), 0);
    }
    // Sample n covers [n / 44100 s, (n + 1) / 44100 s).
    EXPECT_EQ(SoundTrack::samples_until(1000.0), 44100);
    EXPECT_EQ(SoundTrack::samples_until(0.03), 1);
    EXPECT_EQ(SoundTrack::samples_until(0.02), 0);
}

}  // namespace
