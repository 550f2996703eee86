#pragma once
// The sound card's DSP at base port 0x220, in direct mode: reset handshake,
// read/write buffer status bits, speaker on/off, one 8-bit input or output
// sample per command. Each input conversion takes one sample period of the
// card's input rate on the virtual clock, so back-to-back requests read
// consecutive input samples.
#include <cstdint>
#include <vector>

namespace pc {

// The card's input sampling rate in direct mode.
constexpr int kDspInputRate = 11025;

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

}  // namespace pc
