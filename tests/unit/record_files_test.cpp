// SPDX-License-Identifier: MIT
// Recordings made from a small run of frames and tones, read back: the
// file name chooses the format or is refused; .png and .mkv decode to the
// very frames given, at their moments, their times adding up to the run's
// length; .mkv and .wav hold the sound track sample for sample; .webm and
// .mp4 hold a frame at each retrace and the sound; a full disk and a pipe.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/output/recorder.h"
#include "platform/output/video_out.h"
#include "platform/output/video_picture.h"
#include "tests/support/media.h"
#include "tests/support/run.h"

namespace {

using m13test::decode;
using m13test::Decoded;
using pc::Frame;
using pc::SoundTrack;

// A run of frames: a gradient, a square drawn on it, the square's colour
// changed in the palette alone, a frame that repeats the last (same serial),
// a frame whose serial moved on but whose picture is the same, a new picture.
struct Shown {
    Frame frame;
    double ms;
};

constexpr double kEndMs = 400.0;

std::vector<Shown> run_frames() {
    std::vector<Shown> run;
    Frame f;
    uint8_t vram[pc::kVideoBytes];
    uint8_t dac[256][3];
    for (int i = 0; i < 256; ++i) {
        dac[i][0] = uint8_t(i & 63);
        dac[i][1] = uint8_t((i >> 2) & 63);
        dac[i][2] = uint8_t((255 - i) & 63);
    }
    for (int y = 0; y < pc::kScreenH; ++y)
        for (int x = 0; x < pc::kScreenW; ++x) vram[y * pc::kScreenW + x] = uint8_t(x + y);
    f.take(vram, dac);
    run.push_back({f, 14.3});
    for (int y = 50; y < 60; ++y)
        for (int x = 100; x < 110; ++x) vram[y * pc::kScreenW + x] = 7;
    f.take(vram, dac);
    run.push_back({f, 28.6});
    run.push_back({f, 42.9});  // the same frame again
    dac[7][0] = 63, dac[7][1] = 0, dac[7][2] = 0;
    f.take(vram, dac);
    run.push_back({f, 100.0});
    std::memset(vram, 3, sizeof vram);
    for (int x = 0; x < pc::kScreenW; ++x) vram[199 * pc::kScreenW + x] = 200;
    f.take(vram, dac);
    run.push_back({f, 300.1});
    f.serial += 1;  // taken again, the same picture
    run.push_back({f, 314.4});
    vram[0] = 9;
    f.take(vram, dac);
    run.push_back({f, 357.2});
    return run;
}

SoundTrack run_sound() {
    SoundTrack t;
    t.add_tone({50.0, 440, 100.0});
    t.add_tone({300.0, 1000, 25.0});
    return t;
}

// The picture at a moment: the last frame given at or before it (black
// before the first).
const Frame* shown_at(const std::vector<Shown>& run, double ms) {
    const Frame* f = nullptr;
    for (const Shown& s : run)
        if (std::lround(s.ms) <= std::lround(ms)) f = &s.frame;
    return f;
}

// A frame as 8-bit RGB at 4:3 and `scale`, each output pixel the source
// pixel it shows (scale 0: the frame itself at 320 x 200).
std::vector<uint8_t> expected_rgb(const Frame* f, int scale) {
    if (f) return m13test::screen_rgb(f->pixels, f->dac, scale);
    int w = scale ? pc::video_width(scale) : pc::kScreenW;
    int h = scale ? pc::video_height(scale) : pc::kScreenH;
    return std::vector<uint8_t>(size_t(w) * size_t(h) * 3, 0);
}

std::string record(const std::string& path, int scale = 0, const SoundTrack* sound = nullptr,
                   const std::vector<Shown>& run = run_frames(), double end_ms = kEndMs,
                   double start_ms = 0) {
    std::string error;
    auto r = pc::make_recorder(path, {scale, sound, start_ms}, error);
    if (!r) return error;
    if (!r->start(path, error)) return error;
    for (const Shown& s : run) r->frame(s.frame, s.ms);
    uint8_t dac[256][3] = {};
    if (!r->finish(end_ms, dac, error)) return error;
    return "";
}

int16_t le16(const std::string& s, size_t at) {
    return int16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

TEST(RecordFiles, TheNameChoosesTheFormatOrIsRefusedWithOneLine) {
    std::string dir = m13test::temp_dir("record-names");
    ASSERT_EQ(mkdir((dir + "/folder.mkv").c_str(), 0777), 0);
    std::string no_video;
    bool video = pc::VideoRecorder::available(pc::RecordFormat::Mkv, no_video);
    struct Case {
        std::string name;
        std::string magic;    // the file's first bytes; empty: refused
        std::string refusal;  // in the one line
        bool needs_video;
    } cases[] = {
        {"clip.gif", "GIF8", "", false},
        {"clip.png", "\x89PNG\r\n\x1a\n", "", false},
        {"CLIP.PNG", "\x89PNG\r\n\x1a\n", "", false},
        {"clip.mkv", "\x1a\x45\xdf\xa3", "", true},
        {"clip.webm", "\x1a\x45\xdf\xa3", "", true},
        {"clip.mp4", "", "", true},  // "ftyp" at 4
        {"clip.wav", "RIFF", "", false},
        {"clip.avi", "", ".avi is not a recording format", false},
        {"clip", "", "no extension", false},
        {".gif", "", "no extension", false},
        {"folder/", "", "no extension", false},
        {"folder.mkv", "", "Is a directory", true},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        std::string error = record(path, 0, nullptr);
        if (c.needs_video && !video) {
            EXPECT_NE(error.find("install libavformat-dev"), std::string::npos) << error;
            continue;
        }
        if (!c.refusal.empty()) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_NE(error.find(path), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "") << c.name;
        std::string bytes = m13test::read_file(path);
        if (c.name == "clip.mp4")
            EXPECT_EQ(bytes.substr(4, 4), "ftyp");
        else
            EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
        if (c.name == "clip.webm") {
            EXPECT_NE(bytes.find("webm"), std::string::npos);
        }
    }
    // Nothing but the recordings was left beside them (no temporary file).
    int files = 0;
    for (const char* n :
         {"clip.gif", "clip.png", "CLIP.PNG", "clip.mkv", "clip.webm", "clip.mp4", "clip.wav"})
        files += access((dir + "/" + n).c_str(), F_OK) == 0;
    int entries = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, files + 1);  // and folder.mkv

    std::string error;
    EXPECT_EQ(pc::make_recorder(dir + "/big.mkv", {pc::kMaxRecordScale + 1, nullptr, 0}, error),
              nullptr);
    EXPECT_NE(error.find("scale"), std::string::npos);
}

TEST(RecordFiles, AFullDiskIsAFailedOutputAndAPipeGetsAWholeFile) {
    std::string no_video;
    bool video = pc::VideoRecorder::available(pc::RecordFormat::Mkv, no_video);
    SoundTrack sound = run_sound();
    for (const char* ext : {".gif", ".png", ".wav", ".mkv", ".mp4"}) {
        if ((std::string(ext) == ".mkv" || std::string(ext) == ".mp4") && !video) continue;
        // /dev/full takes the name of any format through a link.
        std::string dir = m13test::temp_dir(std::string("record-full") + (ext + 1));
        std::string full = dir + "/full" + ext;
        ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
        std::string error = record(full, 1, &sound);
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << ext << error;

        // A pipe cannot go back to patch the header: the whole file comes
        // out right all the same.
        std::string fifo = dir + "/pipe" + ext;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        std::string piped, written_error = "not done";
        std::atomic<bool> done{false};
        std::thread writer([&] {
            written_error = record(fifo, 1, &sound);
            done = true;
        });
        // Read as it comes, until the writer has closed its end.
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0)
                piped.append(buf, size_t(n));
            else if (n == 0 && done)
                break;
            else
                usleep(1000);
        }
        writer.join();
        close(fd);
        EXPECT_EQ(written_error, "") << ext;
        std::string file = dir + "/file" + ext;
        ASSERT_EQ(record(file, 1, &sound), "");
        if (std::string(ext) == ".wav") {
            // The same samples; the sizes unknown to a pipe are the largest.
            std::string whole = m13test::read_file(file);
            EXPECT_EQ(piped.substr(44), whole.substr(44));
            EXPECT_EQ(le32(piped, 40), 0xFFFFFFFFu);
            EXPECT_EQ(le32(whole, 40), whole.size() - 44);
        } else if (std::string(ext) != ".mp4" && std::string(ext) != ".mkv") {
            EXPECT_EQ(piped, m13test::read_file(file)) << ext;
        } else {
            EXPECT_GT(piped.size(), 1000u) << ext;
        }
    }
}

TEST(RecordFiles, AWavRecordingIsTheSoundTrackFromTheRunsStartToItsEnd) {
    SoundTrack sound = run_sound();
    sound.set_input(std::vector<int16_t>(20000, -777), 2, SoundTrack::kRate);
    std::string path = m13test::temp_dir("record-wav") + "/sound.wav";
    ASSERT_EQ(record(path, 0, &sound), "");
    std::string bytes = m13test::read_file(path);
    int64_t n = SoundTrack::samples_until(kEndMs);
    ASSERT_EQ(bytes.size(), size_t(44 + n * 4));
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le16(bytes, 22), 2);
    EXPECT_EQ(le16(bytes, 34), 16);
    std::vector<int16_t> want(size_t(n) * 2);
    sound.render(0, n, want.data());
    std::vector<int16_t> got(size_t(n) * 2);
    for (size_t i = 0; i < got.size(); ++i) got[i] = le16(bytes, 44 + 2 * i);
    EXPECT_EQ(got, want);
    EXPECT_EQ(got[2 * 100], -777);                               // the input alone
    EXPECT_EQ(got[2 * 2205], -777 + SoundTrack::kSpeakerLevel);  // 50 ms: the beep
}

// The frames a second later, recorded from 1000 ms on (a recording started
// mid-run): the same animation, and the sound from the track's sample 44100.
std::vector<Shown> a_second_later() {
    std::vector<Shown> later = run_frames();
    for (Shown& s : later) s.ms += 1000;
    return later;
}

TEST(RecordFiles, ARecordingStartedMidRunBeginsThere) {
    std::string dir = m13test::temp_dir("record-later");
    ASSERT_EQ(record(dir + "/from0.png"), "");
    ASSERT_EQ(record(dir + "/later.png", 0, nullptr, a_second_later(), 1000 + kEndMs, 1000), "");
    EXPECT_EQ(m13test::read_file(dir + "/later.png"), m13test::read_file(dir + "/from0.png"));

    SoundTrack sound = run_sound();
    ASSERT_EQ(record(dir + "/later.wav", 0, &sound, a_second_later(), 1000 + kEndMs, 1000), "");
    std::string bytes = m13test::read_file(dir + "/later.wav");
    int64_t n = SoundTrack::samples_until(1000 + kEndMs) - SoundTrack::samples_until(1000);
    ASSERT_EQ(bytes.size(), size_t(44 + n * 4));
    EXPECT_EQ(le32(bytes, 40), uint32_t(n * 4));
    std::vector<int16_t> want(size_t(n) * 2);
    sound.render(44100, n, want.data());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(le16(bytes, 44 + 2 * i), want[i]) << i;
}

TEST(RecordFiles, TheVideoPictureIsTheFrameAt4To3InWholeLines) {
    struct Case {
        int scale, width, height, fewest, most;  // lines a source row gets
    } cases[] = {
        {1, 320, 240, 1, 2}, {2, 640, 480, 2, 3}, {3, 960, 720, 3, 4}, {5, 1600, 1200, 6, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(pc::video_width(c.scale), c.width);
        EXPECT_EQ(pc::video_height(c.scale), c.height);
        std::vector<int> lines(pc::kScreenH, 0);
        for (int y = 0; y < c.height; ++y) ++lines[pc::video_source_row(y, c.scale)];
        EXPECT_EQ(*std::min_element(lines.begin(), lines.end()), c.fewest) << c.scale;
        EXPECT_EQ(*std::max_element(lines.begin(), lines.end()), c.most) << c.scale;
    }
    EXPECT_EQ(pc::record_scale_or_default(0), 2);
}

#ifdef MODE13_HAVE_FFMPEG

double rms(const std::vector<int16_t>& s, int rate, double from_ms, double to_ms) {
    size_t a = size_t(from_ms * rate / 1000) * 2, b = size_t(to_ms * rate / 1000) * 2;
    double sum = 0;
    for (size_t i = a; i < b && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

bool can_record_video(pc::RecordFormat format) {
    std::string why;
    return pc::VideoRecorder::available(format, why);
}

// Every decoded frame is the frame given at its moment, exactly; every
// picture given is among them at its own moment; the times add up to the
// run's length.
void expect_exact_frames(const Decoded& d, int scale, const std::vector<Shown>& run,
                         double end_ms) {
    ASSERT_FALSE(d.frames.empty());
    for (size_t i = 0; i < d.frames.size(); ++i) {
        const Frame* f = shown_at(run, d.pts_ms[i] + 0.01);
        EXPECT_TRUE(d.frames[i] == expected_rgb(f, scale))
            << "frame " << i << " at " << d.pts_ms[i];
    }
    // A frame lasts until the next (where the file stores how long).
    ASSERT_EQ(d.packet_ms.size(), d.frames.size());
    for (size_t i = 0; i + 1 < d.packet_ms.size(); ++i) {
        EXPECT_NEAR(d.packet_ms[i], d.pts_ms[i], 1e-6);
        if (d.packet_length_ms[i] > 0) {
            EXPECT_NEAR(d.packet_ms[i] + d.packet_length_ms[i], d.packet_ms[i + 1], 1e-6) << i;
        }
    }
    for (const Shown& s : run) {
        bool found = false;
        for (size_t i = 0; i < d.frames.size(); ++i)
            found |= std::lround(d.pts_ms[i]) == std::lround(s.ms);
        // A picture the same as the one before it needs no frame of its own.
        const Frame* before = shown_at(run, s.ms - 1);
        if (before && expected_rgb(before, 0) == expected_rgb(&s.frame, 0)) continue;
        EXPECT_TRUE(found) << "no frame at " << s.ms;
    }
    EXPECT_NEAR(d.pts_ms.front(), 0.0, 1e-6);
    EXPECT_NEAR(d.end_ms, end_ms, 1e-6);
}

TEST(RecordFiles, AnAnimatedPngDecodesToEveryFrameExactlyWithItsTimes) {
    std::string dir = m13test::temp_dir("record-png");
    std::vector<Shown> run = run_frames();
    ASSERT_EQ(record(dir + "/run.png", 0, nullptr, run), "");
    Decoded d;
    ASSERT_TRUE(decode(dir + "/run.png", d));
    EXPECT_EQ(d.video_codec, "apng");
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    expect_exact_frames(d, 0, run, kEndMs);
    // The lead (black), the gradient, the square, its colour, the third
    // picture (the same again is no frame), the last.
    EXPECT_EQ(d.frames.size(), 6u);

    // A picture that stands still past the longest delay a frame can have
    // (65.535 s) goes on in frames that change nothing.
    std::vector<Shown> still(run.begin(), run.begin() + 2);
    ASSERT_EQ(record(dir + "/still.png", 0, nullptr, still, 150000.0), "");
    Decoded s;
    ASSERT_TRUE(decode(dir + "/still.png", s));
    expect_exact_frames(s, 0, still, 150000.0);
    EXPECT_EQ(s.frames.size(), 5u);  // lead, gradient, square for 65.535 + 65.535 + the rest
}

TEST(RecordFiles, AMkvDecodesToEveryFrameExactlyAndTheSoundTrackSampleForSample) {
    if (!can_record_video(pc::RecordFormat::Mkv)) GTEST_SKIP() << "no FFmpeg video in this build";
    std::string dir = m13test::temp_dir("record-mkv");
    std::vector<Shown> run = run_frames();
    SoundTrack sound = run_sound();
    sound.set_input(std::vector<int16_t>(4000, 500), 2, SoundTrack::kRate);
    for (int scale : {2, 1}) {
        std::string path = dir + "/run" + std::to_string(scale) + ".mkv";
        ASSERT_EQ(record(path, scale == 2 ? 0 : scale, &sound, run), "");
        Decoded d;
        ASSERT_TRUE(decode(path, d));
        EXPECT_EQ(d.video_codec, "ffv1");
        EXPECT_EQ(d.audio_codec, "flac");
        EXPECT_EQ(d.width, 320 * scale);
        EXPECT_EQ(d.height, 240 * scale);
        expect_exact_frames(d, scale, run, kEndMs);
        // Every frame given with a serial of its own: the lead and six.
        EXPECT_EQ(d.frames.size(), 7u);
        int64_t n = SoundTrack::samples_until(kEndMs);
        std::vector<int16_t> want(size_t(n) * 2);
        sound.render(0, n, want.data());
        EXPECT_EQ(d.audio_rate, 44100);
        EXPECT_TRUE(d.audio == want) << d.audio.size() << " samples, want " << want.size();
    }
    // Started a second into the run: the same frames at the same times, the
    // track's sound from that second on.
    std::string path = dir + "/later.mkv";
    ASSERT_EQ(record(path, 1, &sound, a_second_later(), 1000 + kEndMs, 1000), "");
    Decoded d;
    ASSERT_TRUE(decode(path, d));
    expect_exact_frames(d, 1, run, kEndMs);
    int64_t n = SoundTrack::samples_until(1000 + kEndMs) - SoundTrack::samples_until(1000);
    std::vector<int16_t> want(size_t(n) * 2);
    sound.render(44100, n, want.data());
    EXPECT_TRUE(d.audio == want) << d.audio.size() << " samples, want " << want.size();
}

TEST(RecordFiles, WebmAndMp4HoldAFrameAtEachRetraceAndTheSound) {
    struct Case {
        pc::RecordFormat format;
        const char *ext, *video, *audio;
    } cases[] = {
        {pc::RecordFormat::Webm, ".webm", "vp9", "opus"},
        {pc::RecordFormat::Mp4, ".mp4", "h264", "aac"},
    };
    std::string dir = m13test::temp_dir("record-lossy");
    SoundTrack sound = run_sound();
    for (const Case& c : cases) {
        if (!can_record_video(c.format)) continue;
        std::string path = dir + "/run" + c.ext;
        ASSERT_EQ(record(path, 0, &sound), "") << c.ext;
        Decoded d;
        ASSERT_TRUE(decode(path, d)) << c.ext;
        EXPECT_NE(d.video_codec.find(c.video), std::string::npos) << d.video_codec;
        EXPECT_NE(d.audio_codec.find(c.audio), std::string::npos) << d.audio_codec;
        EXPECT_EQ(d.width, 640);
        EXPECT_EQ(d.height, 480);
        // 400 ms at 70 frames a second.
        EXPECT_EQ(d.frames.size(), 28u) << c.ext;
        EXPECT_NEAR(d.pts_ms.back() - d.pts_ms.front(), 27 * 1000.0 / 70, 1.0) << c.ext;
        // The picture is close to the frame shown (a lossy codec): the mean
        // difference of the square's frame is small.
        const std::vector<uint8_t> want = expected_rgb(shown_at(run_frames(), 57.2), 2);
        const std::vector<uint8_t>& got = d.frames[4];
        double diff = 0;
        for (size_t i = 0; i < got.size(); ++i) diff += std::abs(int(got[i]) - int(want[i]));
        EXPECT_LT(diff / double(got.size()), 6.0) << c.ext;
        // The beep is there at its moment, silence around it.
        int r = d.audio_rate;
        double audio_ms = d.audio.size() / 2 * 1000.0 / r;
        EXPECT_NEAR(audio_ms, kEndMs, 30.0) << c.ext;
        EXPECT_GT(rms(d.audio, r, 60, 140), 3000) << c.ext;
        EXPECT_LT(rms(d.audio, r, 170, 280), 300) << c.ext;
        EXPECT_GT(rms(d.audio, r, 305, 320), 3000) << c.ext;
    }
}

#endif

}  // namespace
