// SPDX-License-Identifier: MIT
// The toolkit's direct-mode sampling against the emulated card and against
// cards that misbehave: the reset handshake, bounded waits, the commands,
// and conversions paced by the card's input rate.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/devices/dsp_card.h"
#include "platform/machine/machine.h"
#include "tests/support/sound_input.h"
#include "tests/support/wav.h"
#include "toolkit/dsp.h"

namespace {

// An 8-bit mono WAV at the card's own rate: its bytes are the samples.
std::string write_wav(const std::vector<uint8_t>& samples) {
    char path[] = "/tmp/dsp_card_XXXXXX.wav";
    int fd = mkstemps(path, 4);
    std::string w = m13test::wav_bytes(int(pc::kDspInputRate), 1, 8,
                                       std::string(samples.begin(), samples.end()));
    EXPECT_EQ(write(fd, w.data(), w.size()), ssize_t(w.size()));
    close(fd);
    return path;
}

class DspCard : public ::testing::Test {
  protected:
    void TearDown() override {
        pc::dsp_test_mode(pc::DspTestMode::Normal);
        pc::dsp_shutdown();
    }
};

TEST_F(DspCard, ResetHandshake) {
    struct Case {
        const char* what;
        pc::DspTestMode mode;
        int ready_read;
        bool result;
        uint32_t reads;
    } cases[] = {
        {"emulated card", pc::DspTestMode::Normal, 0, true, 1},
        {"0xAA on the third read", pc::DspTestMode::ReadyOnRead, 3, true, 3},
        {"0xAA on the hundredth read", pc::DspTestMode::ReadyOnRead, 100, true, 100},
        {"0xAA one read too late", pc::DspTestMode::ReadyOnRead, 101, false, 100},
        {"a byte always ready, never 0xAA", pc::DspTestMode::NeverReady, 0, false, 100},
        // No card: the floating bus reads 0xFF, which looks like a byte.
        {"no card", pc::DspTestMode::Absent, 0, false, 0},
    };
    for (const auto& c : cases) {
        pc::dsp_test_mode(c.mode, c.ready_read);
        EXPECT_EQ(dsp_reset(), c.result) << c.what;
        EXPECT_EQ(pc::dsp_test_log().data_reads, c.reads) << c.what;
    }
}

TEST_F(DspCard, SilentCardsGiveQuietSamplesInsteadOfHanging) {
    // No card: the write port floats busy, so the command is never taken.
    pc::dsp_test_mode(pc::DspTestMode::Absent);
    EXPECT_EQ(dsp_read_sample(), SAMPLE_SILENCE);
    dsp_speaker_on();  // returns although nobody takes the byte
    dsp_write_sample(200);
    // A card that takes commands but never offers a byte.
    pc::dsp_test_mode(pc::DspTestMode::Mute);
    EXPECT_EQ(dsp_read_sample(), SAMPLE_SILENCE);
    EXPECT_EQ(dsp_read(), SAMPLE_SILENCE);
}

TEST_F(DspCard, CommandsReachTheCard) {
    pc::dsp_test_mode(pc::DspTestMode::Normal);
    ASSERT_TRUE(m13test::hear("silence"));
    dsp_speaker_off();
    EXPECT_FALSE(pc::dsp_test_log().speaker);
    ASSERT_TRUE(dsp_reset());
    dsp_speaker_on();
    EXPECT_TRUE(pc::dsp_test_log().speaker);
    EXPECT_EQ(dsp_read_sample(), SAMPLE_SILENCE);
    // The output sample's byte is data, not the speaker-off command.
    dsp_write_sample(DSP_CMD_SPEAKER_OFF);
    EXPECT_TRUE(pc::dsp_test_log().speaker);
    EXPECT_EQ(dsp_read_sample(), SAMPLE_SILENCE);
    EXPECT_EQ(pc::dsp_test_log().written,
              (std::vector<uint8_t>{0xD3, 0xD1, 0x20, 0x10, 0xD3, 0x20}));
    EXPECT_EQ(pc::dsp_test_log().data_reads, 3u) << "the reset answer and two samples";
}

TEST_F(DspCard, RequestsInARowReadConsecutiveSamples) {
    std::vector<uint8_t> ramp(4000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i * 7 + 3);
    std::string wav = write_wav(ramp);
    pc::dsp_test_mode(pc::DspTestMode::Normal);
    ASSERT_TRUE(m13test::hear(wav));
    std::remove(wav.c_str());

    // The sample at the moment of the first request...
    double start = pc::now_ns();
    int64_t k = int64_t(start * pc::kDspInputRate / 1e9);
    std::vector<uint8_t> got;
    for (int i = 0; i < 317; ++i) got.push_back(dsp_read_sample());
    // ...and then every following one, none skipped, none repeated.
    for (int i = 0; i < 317; ++i) ASSERT_EQ(got[size_t(i)], ramp[size_t(k + i)]) << "request " << i;

    // A request a while later reads the level of that moment.
    pc::charge_ns(50e6);
    int64_t later = int64_t(pc::now_ns() * pc::kDspInputRate / 1e9);
    ASSERT_LT(size_t(later), ramp.size());
    EXPECT_EQ(dsp_read_sample(), ramp[size_t(later)]);
}

}  // namespace
