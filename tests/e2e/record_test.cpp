// SPDX-License-Identifier: MIT
// Recordings of real runs, read back: the name's extension chooses what is
// written, or the run is refused before anything runs; an animated PNG and
// a lossless video hold exactly the screens the snapshots of the same
// moments hold, and last as long as the run; the sound track has the
// speaker's beeps where the tone log has them, and the WAV the sound card
// heard; a signal or a full disk ends each format as it ends a GIF.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/media.h"
#include "tests/support/run.h"
#include "tests/support/spawn.h"
#include "tests/support/wav.h"

namespace {

using m13test::Decoded;
using m13test::Ended;
using m13test::read_file;
using m13test::run_program;
using m13test::run_to_end;
namespace fs = std::filesystem;

constexpr double kRetraceMs = 1000.0 / 70.0;

int lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

bool is_video(const std::string& name) {
    for (const char* ext : {".mkv", ".webm", ".mp4"})
        if (name.size() > 4 && name.rfind(ext) == name.size() - std::string(ext).size())
            return true;
    return false;
}

// The stereo samples of a WAV file as the recorder writes it (a 44-byte
// header, 16-bit samples); empty when it is not one.
std::vector<int16_t> wav_samples(const std::string& path) {
    std::string bytes = read_file(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return {};
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8);
    return out;
}

// The recording's sound, stereo at 44100 Hz, from a WAV or through the
// decoder.
std::vector<int16_t> sound_of(const std::string& path) {
    if (path.rfind(".wav") == path.size() - 4) return wav_samples(path);
    Decoded d;
    if (!m13test::decode(path, d) || d.audio_rate != 44100) return {};
    return d.audio;
}

struct SnapMoment {
    std::string name;  // "t14.285714"
    double ms;         // when it was taken
};

std::vector<SnapMoment> snaps_of(const m13test::Run& run) {
    std::vector<SnapMoment> out;
    std::istringstream in(read_file(run.dir + "/snaps.txt"));
    std::string name;
    double ms;
    while (in >> name >> ms) out.push_back({name.substr(5), ms});
    return out;
}

TEST(Recordings, TheNameChoosesWhatIsWrittenOrTheRunIsRefused) {
    bool video = m13test::can_decode();
    struct Case {
        const char* name;
        const char* video_codec;  // what the file decodes to ("" for none)
        const char* audio_codec;
        const char* refusal;  // in the one line of a refused run
    } cases[] = {
        {"run.gif", "gif", "", nullptr},
        {"run.png", "apng", "", nullptr},
        {"RUN.PNG", "apng", "", nullptr},
        {"run.mkv", "ffv1", "flac", nullptr},
        {"run.webm", "vp9", "opus", nullptr},
        {"run.mp4", "h264", "aac", nullptr},
        {"run.wav", "", "pcm_s16le", nullptr},
        {"run.avi", "", "", ".avi is not a recording format"},
        {"run", "", "", "no extension"},
        {"sub/", "", "", "no extension"},
        {"folder.mkv", "", "", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = m13test::temp_dir("record-name");
        fs::create_directory(dir + "/folder.mkv");
        Ended e =
            run_to_end("worms", {"--headless", "--out=" + dir, std::string("--record=") + c.name,
                                 "--input=t1000 key Space;t1500 key Esc"});
        ASSERT_FALSE(e.hung);
        bool refused = c.refusal || (is_video(c.name) && !video);
        std::vector<std::string> left = m13test::list_dir(dir);
        if (refused) {
            EXPECT_EQ(e.exit_code, 2);
            EXPECT_EQ(lines(e.err), 1) << e.err;
            EXPECT_EQ(e.err.rfind("worms: option --record: ", 0), 0u) << e.err;
            EXPECT_NE(e.err.find(dir + "/" + c.name + ": "), std::string::npos) << e.err;
            EXPECT_NE(e.err.find(c.refusal ? c.refusal : "install libavformat-dev"),
                      std::string::npos)
                << e.err;
            EXPECT_EQ(e.out, "") << "the program did not run";
            EXPECT_EQ(left, std::vector<std::string>{"folder.mkv"});
            continue;
        }
        EXPECT_EQ(e.exit_code, 0) << e.err;
        EXPECT_EQ(e.err, "");
        std::vector<std::string> want = {c.name, "folder.mkv", "text.bin", "text.txt", "tones.txt"};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
        if (!video) {
            EXPECT_GT(fs::file_size(dir + "/" + c.name), 1000u);
            continue;
        }
        Decoded d;
        ASSERT_TRUE(m13test::decode(dir + "/" + c.name, d));
        EXPECT_EQ(d.video_codec, c.video_codec);
        EXPECT_EQ(d.audio_codec, c.audio_codec);
        if (*c.video_codec) {
            EXPECT_GT(d.frames.size(), 10u);
        }
        // The sound as long as the run (AAC and Opus add their encoders'
        // delay of a few tens of ms).
        if (*c.audio_codec) {
            EXPECT_NEAR(double(d.audio.size()) / 2 / d.audio_rate, 1.5, 0.08);
        }
    }
}

// puddle for three seconds, its tints changed twice (the palette alone),
// snapshots at every retrace: each snapshot is taken where that retrace's
// frame is, so the recording's picture at each snapshot's moment is the
// snapshot, and each of its frames is one of them.
TEST(Recordings, PngAndMkvHoldTheSnapshotsOfTheirMomentsExactly) {
    struct Case {
        const char* ext;
        int scale;  // of the picture the recording holds: 0 is 320 x 200
    } cases[] = {{".png", 0}, {".mkv", 1}, {".mkv", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " scale " + std::to_string(c.scale));
        if (!m13test::can_decode()) GTEST_SKIP() << "no FFmpeg in this build";
        std::string dir = m13test::temp_dir("record-frames");
        std::string moments;
        char text[32];
        for (int k = 1; k <= 210; ++k) {
            std::snprintf(text, sizeof text, "t%.6f\n", k * kRetraceMs);
            moments += text;
        }
        std::ofstream(dir + "/moments") << moments;
        std::vector<std::string> args = {"--snap=@" + dir + "/moments", "--max-time=3000",
                                         "--input=t1000 key a;t2000 key s",
                                         std::string("--record=run") + c.ext};
        if (c.scale) args.push_back("--record-scale=" + std::to_string(c.scale));
        m13test::Run run = run_program("puddle", args);
        ASSERT_EQ(run.status, 124) << run.err;
        std::vector<SnapMoment> snaps = snaps_of(run);
        ASSERT_EQ(snaps.size(), 210u);
        Decoded d;
        ASSERT_TRUE(m13test::decode(run.dir + "/run" + c.ext, d));
        ASSERT_GT(d.frames.size(), 20u);
        EXPECT_EQ(d.width, c.scale ? 320 * c.scale : 320);
        EXPECT_EQ(d.height, c.scale ? 240 * c.scale : 200);
        // The picture at each snapshot's moment is the snapshot.
        for (const SnapMoment& s : snaps) {
            size_t i = 0;
            while (i + 1 < d.frames.size() && std::lround(d.pts_ms[i + 1]) <= std::lround(s.ms))
                ++i;
            m13test::Snapshot shot = m13test::snapshot(run, s.name);
            EXPECT_TRUE(d.frames[i] == m13test::screen_rgb(shot.vram.data(), shot.dac, c.scale))
                << "snapshot " << s.name << " at " << s.ms << ", frame " << i << " at "
                << d.pts_ms[i];
        }
        // The tint keys changed the palette on the way.
        m13test::Snapshot first = m13test::snapshot(run, snaps.front().name),
                          last = m13test::snapshot(run, snaps.back().name);
        EXPECT_NE(std::memcmp(first.dac, last.dac, sizeof first.dac), 0);
        // Every frame after the black one before the first retrace is one of
        // the snapshots, at its moment.
        EXPECT_NEAR(d.pts_ms[0], 0, 1e-6);
        for (size_t i = 1; i < d.frames.size(); ++i) {
            bool found = false;
            for (const SnapMoment& s : snaps)
                found |= std::lround(s.ms) == std::lround(d.pts_ms[i]);
            EXPECT_TRUE(found) << "frame " << i << " at " << d.pts_ms[i];
        }
        // The frames last as long as the run, to the millisecond: to its
        // end, where --max-time stopped it at the moment of the last
        // snapshot (whose frame, shown at the very end, lasts 1 ms).
        EXPECT_NEAR(d.end_ms, snaps.back().ms, 1.0);
        if (std::string(c.ext) == ".mkv") {
            EXPECT_EQ(d.audio.size(), size_t(std::floor(snaps.back().ms * 44.1 + 1e-6)) * 2);
        }
    }
}

// Runs of nonzero samples (the speaker's wave is +-6000, silence 0), two
// samples of zero between them at the most (a sample across an edge of the
// wave can average to 0).
struct Burst {
    size_t first, end;  // samples [first, end)
};
std::vector<Burst> bursts(const std::vector<int16_t>& left) {
    std::vector<Burst> out;
    for (size_t n = 0; n < left.size(); ++n) {
        if (left[n] == 0) continue;
        if (!out.empty() && n - out.back().end <= 2)
            out.back().end = n + 1;
        else
            out.push_back({n, n + 1});
    }
    return out;
}

TEST(Recordings, TheBeepsAreInTheSoundAtTheirPitchLengthAndMoment) {
    // worms: a 3 ms click at 1000 Hz at each new scene; sandfall: a 1 ms
    // beep at 100 Hz for each Down at the lowest delay.
    struct Case {
        const char* program;
        std::string input;
        const char* ext;
        size_t tones;
    } cases[] = {
        {"worms", "--input=t700 key Space;t1900 key Space;t2600 key Esc", ".wav", 3},
        {"worms", "--input=t1300 key Space;t2000 key Esc", ".mkv", 2},
        {"sandfall", "--input=p1 key Down;p4 key Down;p9 key Down;p30 key Esc", ".wav", 3},
        {"sandfall", "--input=p2 key Down;p20 key Esc", ".mkv", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + c.ext);
        if (is_video(c.ext) && !m13test::can_decode()) continue;
        m13test::Run run = run_program(c.program, {c.input, std::string("--record=run") + c.ext});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<m13test::Tone> tones = m13test::tones(run);
        ASSERT_EQ(tones.size(), c.tones);
        std::vector<int16_t> sound = sound_of(run.dir + "/run" + c.ext);
        ASSERT_FALSE(sound.empty());
        std::vector<int16_t> left(sound.size() / 2);
        for (size_t n = 0; n < left.size(); ++n) {
            left[n] = sound[2 * n];
            ASSERT_EQ(sound[2 * n + 1], sound[2 * n]) << "the speaker is on both sides, " << n;
        }
        std::vector<Burst> heard = bursts(left);
        ASSERT_EQ(heard.size(), tones.size());
        for (size_t k = 0; k < tones.size(); ++k) {
            const m13test::Tone& t = tones[k];
            const Burst& b = heard[k];
            SCOPED_TRACE("tone at " + std::to_string(t.start_ms));
            // Its moment and length to the sample (0.023 ms).
            EXPECT_NEAR(b.first / 44.1, t.start_ms, 0.05);
            EXPECT_NEAR((b.end - b.first) / 44.1, t.length_ms, 0.05);
            // High for the first half of each period, low for the other.
            double period = 44100.0 / t.hz;
            size_t high = size_t(std::min(period / 2, double(b.end - b.first))) - 1;
            for (size_t n = b.first + 1; n < b.first + high; ++n) EXPECT_EQ(left[n], 6000) << n;
            // The pitch from the rising edges, where it sounds long enough.
            std::vector<size_t> rising;
            for (size_t n = b.first + 1; n < b.end; ++n)
                if (left[n] > 0 && left[n - 1] <= 0) rising.push_back(n);
            if ((b.end - b.first) >= 2 * period) {
                ASSERT_GE(rising.size(), 1u);
                double mean = double(rising.back() - b.first) / double(rising.size());
                EXPECT_NEAR(44100.0 / mean, t.hz, t.hz * 0.01);
            } else {
                EXPECT_LE(rising.size(), 1u);
            }
        }
    }
}

TEST(Recordings, TheWavTheCardHearsIsInTheSoundTrack) {
    // A file of the track's own format, heard sample for sample, and the
    // card's own (8-bit mono at 11025 Hz), heard on both sides at every
    // fourth sample (widened to 16 bits, to a step), the samples between on
    // the line between.
    struct Case {
        int rate, channels, bits;
    } cases[] = {{44100, 2, 16}, {11025, 1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        int frames = c.rate * 3;
        std::string data;
        std::vector<int> want;  // each channel's value of each frame, in 16 bits
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch) {
                if (c.bits == 16) {
                    int v = ch == 0 ? (i * 37) % 4000 - 2000 : 3000 - (i * 11) % 6000;
                    data += char(v & 0xFF);
                    data += char((v >> 8) & 0xFF);
                    want.push_back(v);
                } else {
                    int v = 60 + (i * 7) % 140;
                    data += char(v);
                    want.push_back((v - 128) * 256);
                }
            }
        std::string dir = m13test::temp_dir("record-input");
        std::string song = dir + "/song.wav";
        std::ofstream(song, std::ios::binary)
            << m13test::wav_bytes(c.rate, c.channels, c.bits, data);
        m13test::Run run =
            run_program("glowbugs", {"--audio-in=" + song, "--record=run.wav", "--max-time=2000"});
        ASSERT_EQ(run.status, 124) << run.err;
        std::vector<int16_t> sound = wav_samples(run.dir + "/run.wav");
        ASSERT_GE(sound.size(), size_t(2 * 88200));
        int step = 44100 / c.rate;
        for (size_t n = 0; n < sound.size() / 2; ++n)
            for (int side = 0; side < 2; ++side) {
                int ch = std::min(side, c.channels - 1);
                size_t i = n / step;
                int a = want[i * c.channels + ch], b = want[(i + 1) * c.channels + ch];
                int got = sound[2 * n + side], widen = c.bits == 8 ? 1 : 0;
                if (n % step == 0) {
                    ASSERT_NEAR(got, a, widen) << "sample " << n << " side " << side;
                } else {
                    ASSERT_GE(got, std::min(a, b) - widen) << "sample " << n << " side " << side;
                    ASSERT_LE(got, std::max(a, b) + widen) << "sample " << n << " side " << side;
                }
            }
    }
}

void sleep_ms(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

TEST(Recordings, ASignalFinishesEachFormatAndAFullDiskIs74) {
    for (const char* ext : {".png", ".wav", ".mkv", ".webm", ".mp4"}) {
        SCOPED_TRACE(ext);
        if (is_video(ext) && !m13test::can_decode()) continue;
        std::string name = std::string("x") + ext;
        // SIGTERM in the middle of the run: the recording is whole.
        std::string dir = m13test::temp_dir("record-signal");
        m13test::Spawned s =
            m13test::spawn("puddle", {"--headless", "--out=" + dir, "--record=" + name});
        m13test::ReapOnExit reap(s);
        bool started = false;
        for (int i = 0; i < 2000 && !started; ++i, sleep_ms(5))
            for (const std::string& n : m13test::list_dir(dir))
                started |= n.rfind(name + ".", 0) == 0;
        ASSERT_TRUE(started);
        sleep_ms(300);
        kill(s.pid, SIGTERM);
        Ended e = m13test::wait_end(s, 30);
        ASSERT_FALSE(e.hung);
        EXPECT_EQ(e.signal, SIGTERM) << "exit " << e.exit_code << "\n" << e.err;
        EXPECT_EQ(m13test::list_dir(dir), (std::vector<std::string>{"text.bin", "text.txt", name}));
        if (std::string(ext) == ".wav") {
            std::string bytes = read_file(dir + "/" + name);
            ASSERT_GT(bytes.size(), 44u);
            uint32_t data = uint8_t(bytes[40]) | uint8_t(bytes[41]) << 8 |
                            uint32_t(uint8_t(bytes[42])) << 16 | uint32_t(uint8_t(bytes[43])) << 24;
            EXPECT_EQ(data, bytes.size() - 44);
        } else if (m13test::can_decode()) {
            Decoded d;
            ASSERT_TRUE(m13test::decode(dir + "/" + name, d));
            EXPECT_GT(d.frames.size(), 5u);
            EXPECT_GT(d.end_ms, 100.0);
        }

        // A full disk: one line naming the file, status 74, nothing left.
        std::string full = m13test::temp_dir("record-full");
        fs::create_symlink("/dev/full", full + "/" + name);
        Ended f = run_to_end("sandfall", {"--headless", "--out=" + full, "--record=" + name,
                                          "--input=t3000 key Esc"});
        ASSERT_FALSE(f.hung);
        EXPECT_EQ(f.exit_code, 74);
        EXPECT_EQ(f.err,
                  "sandfall: cannot write " + full + "/" + name + ": No space left on device\n");
        EXPECT_EQ(m13test::list_dir(full),
                  (std::vector<std::string>{"text.bin", "text.txt", name}));
    }
}

}  // namespace
