// SPDX-License-Identifier: MIT
// The sound card's input sources: parsing and checking --audio-in, the
// generated sources, WAV files of any format, and capture through SDL from a
// file-fed device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/dsp_card.h"
#include "platform/hosts/sound/sdl_devices.h"
#include "platform/hosts/sound/sound_start.h"
#include "platform/hosts/sound/wav_file.h"
#include "tests/support/wav.h"

namespace {

struct WavFormat {
    int rate, channels, bits;
};

// A PCM WAV whose every frame holds the given value in every channel
// (an 8-bit value for 8 bits, a signed 16-bit value for 16).
std::string write_wav(const WavFormat& f, int frames, int value) {
    char path[] = "/tmp/dsp_audio_XXXXXX.wav";
    int fd = mkstemps(path, 4);
    std::string data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < f.channels; ++c) {
            if (f.bits == 8) {
                data += char(value);
            } else {
                uint16_t v = uint16_t(int16_t(value));
                data += char(v);
                data += char(v >> 8);
            }
        }
    std::string w = m13test::wav_bytes(f.rate, f.channels, f.bits, data);
    EXPECT_EQ(write(fd, w.data(), w.size()), ssize_t(w.size()));
    close(fd);
    return path;
}

// What the card hears for an --audio-in value, checked as before a run, in
// a host with these devices (none: headless).
std::unique_ptr<pc::SoundInput> heard(const std::string& value,
                                      pc::SoundDevices* devices = nullptr) {
    pc::SoundSource source;
    std::string error;
    EXPECT_TRUE(pc::check_sound_source(value, source, error)) << value << ": " << error;
    return pc::make_sound_input(source, devices);
}

TEST(AudioIn, ParsesSources) {
    using K = pc::SoundSource::Kind;
    struct Case {
        const char* text;
        bool ok;
        K kind;
        const char* name;
        double hz, amplitude;
    } cases[] = {
        {"default", true, K::Default, "", 0, 64},
        {"", true, K::Default, "", 0, 64},
        {"silence", true, K::Silence, "", 0, 64},
        {"sine:440", true, K::Sine, "", 440, 64},
        {"sine:440:100", true, K::Sine, "", 440, 100},
        {"sine:2.5:127", true, K::Sine, "", 2.5, 127},
        {"sine:", false, K::Sine, "", 0, 64},
        {"sine:abc", false, K::Sine, "", 0, 64},
        {"sine:440:128", false, K::Sine, "", 440, 64},
        {"sine:440:", false, K::Sine, "", 440, 64},
        {"sine:-5", false, K::Sine, "", 0, 64},
        {"sine:nan", false, K::Sine, "", 0, 64},
        {"sine:440:500", false, K::Sine, "", 440, 64},
        {"list", true, K::List, "", 0, 64},
        {"songs/Song.WAV", true, K::File, "songs/Song.WAV", 0, 64},
        {"USB Audio Analog Stereo", true, K::Device, "USB Audio Analog Stereo", 0, 64},
    };
    for (const auto& c : cases) {
        pc::SoundSource source;
        std::string error;
        EXPECT_EQ(pc::parse_sound_source(c.text, source, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(source.kind, c.kind) << c.text;
        EXPECT_EQ(source.name, c.name) << c.text;
        EXPECT_DOUBLE_EQ(source.hz, c.hz) << c.text;
        EXPECT_DOUBLE_EQ(source.amplitude, c.amplitude) << c.text;
    }
}

// A file that exists is a file, whatever its name; a name that is no file
// and does not end in .wav is a capture device.
TEST(AudioIn, ExistingFilesAreFiles) {
    char path[] = "/tmp/dsp_audio_notes_XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    pc::SoundSource source;
    std::string error;
    ASSERT_TRUE(pc::parse_sound_source(path, source, error));
    EXPECT_EQ(source.kind, pc::SoundSource::File);
    std::remove(path);
    ASSERT_TRUE(pc::parse_sound_source(path, source, error));
    EXPECT_EQ(source.kind, pc::SoundSource::Device);
}

TEST(AudioIn, GeneratedSourcesAndHeadlessDevices) {
    auto sine = heard("sine:1102.5:100");
    // A tenth of the card's rate: one period every 10 samples.
    for (int k = 0; k < 20; ++k) {
        int want = int(std::lround(128 + 100 * std::sin(2 * 3.14159265358979323846 * k / 10)));
        EXPECT_EQ(sine->sample(k), want) << k;
    }
    // Headless runs open no device: the default and named devices are silent.
    for (const char* source : {"default", "Some Capture Device", "silence"}) {
        auto input = heard(source);
        EXPECT_EQ(input->sample(0), 128) << source;
        EXPECT_EQ(input->sample(123456), 128) << source;
    }
}

TEST(AudioIn, WavFilesOfAnyFormatBecome8BitMono) {
    struct Case {
        WavFormat format;
        int value;
        int want;
    } cases[] = {
        {{pc::kDspInputRate, 1, 8}, 37, 37},
        {{44100, 2, 16}, 16384, 192},
        {{22050, 1, 16}, -16384, 64},
        {{8000, 2, 8}, 250, 250},
    };
    for (const auto& c : cases) {
        std::string path = write_wav(c.format, c.format.rate / 2, c.value);
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(pc::load_wav_u8_mono(path, pc::kDspInputRate, out, error)) << error;
        std::remove(path.c_str());
        // Half a second at the card's rate, give or take the resampler's edges.
        EXPECT_NEAR(double(out.size()), pc::kDspInputRate / 2.0, 64) << c.format.rate;
        ASSERT_GT(out.size(), 1000u);
        EXPECT_NEAR(out[out.size() / 2], c.want, 3) << c.format.rate;
    }

    // Read by sample number, silent after the end.
    std::string path = write_wav({pc::kDspInputRate, 1, 8}, 100, 200);
    auto input = heard(path);
    std::remove(path.c_str());
    EXPECT_EQ(input->sample(0), 200);
    EXPECT_EQ(input->sample(99), 200);
    EXPECT_EQ(input->sample(100), 128);
}

// A WAV of a header alone holds no sound: it is refused, not read from
// nothing.
TEST(AudioIn, WavWithoutSamplesIsRefused) {
    for (const WavFormat& f : {WavFormat{11025, 1, 8}, WavFormat{44100, 2, 16}}) {
        std::string path = write_wav(f, 0, 0);
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(pc::load_wav_u8_mono(path, pc::kDspInputRate, out, error)) << f.rate;
        EXPECT_NE(error.find("no samples"), std::string::npos) << error;
        pc::SoundSource source;
        EXPECT_FALSE(pc::check_sound_source(path, source, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        std::remove(path.c_str());
    }
}

// The check before the run loads the file; the run hears what was loaded,
// even if the file is gone by then.
TEST(AudioIn, CheckedFileIsWhatTheRunHears) {
    std::string path = write_wav({pc::kDspInputRate, 1, 8}, 100, 77);
    pc::SoundSource checked;
    std::string error;
    ASSERT_TRUE(pc::check_sound_source(path, checked, error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(pc::make_sound_input(checked, nullptr)->sample(50), 77);
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {{"sine:440", true},  {"silence", true},
                 {"default", true},   {"list", true},
                 {"sine:-1", false},  {"sine:1:200", false},
                 {"sine:nan", false}, {"/nonexistent/a.wav", false}};
    for (const Case& c : cases) {
        pc::SoundSource source;
        EXPECT_EQ(pc::check_sound_source(c.value, source, error), c.ok) << c.value;
        if (!c.ok) {
            EXPECT_EQ(error.rfind(c.value, 0), 0u) << error;
        }
    }
}

// A file that is no WAV is refused by the check, naming it; a file source
// without samples (the page leaves them to itself) is silence.
TEST(AudioIn, UnreadableFileIsRefusedAndUnloadedFileSilent) {
    std::string error;
    std::vector<uint8_t> out;
    EXPECT_FALSE(pc::load_wav_u8_mono("/nonexistent/x.wav", 11025, out, error));
    EXPECT_FALSE(error.empty());
    char path[] = "/tmp/dsp_audio_bad_XXXXXX.wav";
    int fd = mkstemps(path, 4);
    ASSERT_EQ(write(fd, "RIFF....WAVEjunk", 16), 16);
    close(fd);
    pc::SoundSource source;
    EXPECT_FALSE(pc::check_sound_source(path, source, error));
    std::remove(path);
    EXPECT_EQ(error.rfind(std::string(path) + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string(path).size() + 2) << "a reason follows: " << error;
    ASSERT_TRUE(pc::parse_sound_source(path, source, error));
    EXPECT_EQ(source.kind, pc::SoundSource::File);
    EXPECT_EQ(pc::make_sound_input(source, nullptr)->sample(5), 128);
}

// Capture through SDL for real, from SDL's file-fed "disk" driver: the
// device delivers the bytes of the file as U8 mono at the card's rate. The
// driver is chosen here, so the test needs no sound hardware and no setup;
// it paces itself like a real device (one buffer per buffer's duration), so
// the eight seconds of the file outlast the wait below, however busy the
// machine. Without the driver the test fails: capture must be tested.
TEST(AudioIn, CapturesFromADevice) {
    char path[] = "/tmp/dsp_capture_XXXXXX";
    int fd = mkstemp(path);
    std::vector<uint8_t> level(pc::kDspInputRate * 8, 201);
    ASSERT_EQ(write(fd, level.data(), level.size()), ssize_t(level.size()));
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", path, 1);
    unsetenv("SDL_DISKAUDIODELAY");
    pc::SdlSoundDevices devices;
    testing::internal::CaptureStderr();
    auto input = heard("default", &devices);
    std::string said = testing::internal::GetCapturedStderr();
    // The capture thread fills the ring on its own; wait for the first data
    // (giving up after a few seconds: this is a bound, not a measurement).
    int got = 128;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool refused = said.find("hears silence") != std::string::npos;
    while (!refused && got == 128 && std::chrono::steady_clock::now() < give_up) {
        got = input->sample(1000);
        if (got == 128) std::this_thread::yield();
    }
    input.reset();
    unsetenv("SDL_AUDIODRIVER");
    std::remove(path);
    ASSERT_FALSE(refused) << "SDL's disk audio driver did not open: " << said;
    EXPECT_NE(got, 128) << "the device delivered nothing";
    EXPECT_EQ(got, 201);
}

}  // namespace

namespace {

// With no capture device the input is silence, and the user is told once.
TEST(AudioIn, NoCaptureDeviceIsSilenceSaidOnce) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/capture.raw", 1);
    pc::SdlSoundDevices devices;
    testing::internal::CaptureStderr();
    auto input = heard("default", &devices);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(input->sample(k), 128);
    std::string said = testing::internal::GetCapturedStderr();
    input.reset();
    unsetenv("SDL_AUDIODRIVER");
    size_t first = said.find("no sound capture device");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("no sound capture device", first + 1), std::string::npos) << said;
}

// A capture device missing at the start is tried again once a second and
// heard as soon as it is there: SDL's file-fed device appears when its file
// does. Said once, when it was missing.
TEST(AudioIn, MissingCaptureDeviceIsHeardOnceItAppears) {
    char dir[] = "/tmp/dsp_capture_late_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    pc::SdlSoundDevices devices;
    testing::internal::CaptureStderr();
    auto input = heard("default", &devices);
    EXPECT_EQ(input->sample(0), 128);
    std::vector<uint8_t> level(pc::kDspInputRate * 8, 77);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(level.data(), 1, level.size(), f);
    std::fclose(f);
    // The next try is within a second; a few seconds bound the wait.
    int got = 128;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int64_t k = 0;
    while (got == 128 && std::chrono::steady_clock::now() < give_up) {
        got = input->sample(k += 10);
        if (got == 128) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string said = testing::internal::GetCapturedStderr();
    input.reset();
    unsetenv("SDL_AUDIODRIVER");
    std::remove(path.c_str());
    rmdir(dir);
    EXPECT_EQ(got, 77) << "the device was not opened once it was there";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no sound capture device"), std::string::npos) << said;
}

}  // namespace
