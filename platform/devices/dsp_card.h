// SPDX-License-Identifier: MIT
#pragma once
// The sound card's DSP at base port 0x220, in direct mode: reset handshake,
// read/write buffer status bits, speaker on/off, one 8-bit input or output
// sample per command. Each input conversion takes one sample period of the
// card's input rate on the virtual clock, so back-to-back requests read
// consecutive input samples.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace pc {

// The card's input sampling rate in direct mode.
constexpr int kDspInputRate = 11025;

// What the card hears: sample k of the input at the card's rate, unsigned
// 8-bit (128 is silence). The host opens it (--audio-in).
class SoundInput {
  public:
    virtual ~SoundInput() = default;
    virtual uint8_t sample(int64_t k) = 0;
};

// No sound at all.
class SilentInput : public SoundInput {
  public:
    uint8_t sample(int64_t) override { return 128; }
};

bool dsp_port_read(uint16_t port, uint8_t& value);
bool dsp_port_write(uint16_t port, uint8_t value);
void dsp_shutdown();

// Test hooks: cards that misbehave, and what the toolkit did to the card.
enum class DspTestMode {
    Normal,      // the emulated card
    Absent,      // no card: its ports do not answer (the bus reads 0xFF)
    Mute,        // takes commands but never has a byte to read
    NeverReady,  // always has a byte (0x00), never the reset answer 0xAA
    ReadyOnRead  // after a reset, 0xAA on read number ready_read, 0x00 before
};
void dsp_test_mode(DspTestMode mode, int ready_read = 0);
struct DspTestLog {
    uint32_t data_reads = 0;       // reads of the read-data port
    std::vector<uint8_t> written;  // bytes written to the write port
    bool speaker = false;
};
const DspTestLog& dsp_test_log();

struct DspCard {
    bool reset_high = false;
    std::deque<uint8_t> offered;  // bytes waiting at the read-data port
    uint8_t last_read = 0xAA;
    bool expect_output_sample = false;  // after command 0x10
    bool speaker = false;
    int64_t last_sample = -1;  // index of the last converted input sample
    DspTestMode mode = DspTestMode::Normal;
    int ready_read = 0;
    int reads_since_reset = 0;
    bool logging = false;  // only the tests keep a log
    DspTestLog log;
    // The input, opened by the host on the first conversion.
    std::unique_ptr<SoundInput> input;
};

}  // namespace pc
