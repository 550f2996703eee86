// SPDX-License-Identifier: MIT
// The sound card's DSP. The toolkit talks to it through four ports:
//   0x226 reset: 1 then 0 resets the DSP, which then offers 0xAA
//   0x22A read data: the next byte the DSP offers
//   0x22C write: a command or data byte; read: bit 7 set while busy
//   0x22E read status: bit 7 set while a byte is offered
// Direct-mode input (command 0x20) converts the input level at the moment of
// the request; the conversion lasts until the end of that sample period, so
// a request right after it finds the next sample.

#include "platform/devices/dsp_card.h"

#include <cmath>

#include "platform/machine/machine.h"

namespace pc {

namespace {

constexpr uint16_t kResetPort = 0x226;
constexpr uint16_t kReadDataPort = 0x22A;
constexpr uint16_t kWritePort = 0x22C;
constexpr uint16_t kReadStatusPort = 0x22E;

using Card = DspCard;

Card& card() {
    return machine().dsp;
}

void convert_input(Card& c) {
    if (!c.input) {
        Machine& m = machine();
        c.input = m.host->open_sound_input(m.sound_source);
    }
    double now = now_ns();
    int64_t k = int64_t(std::floor(now * kDspInputRate / 1e9));
    if (k <= c.last_sample) k = c.last_sample + 1;
    c.last_sample = k;
    c.offered.push_back(c.input->sample(k));
    double done = double(k + 1) * 1e9 / kDspInputRate;
    if (done > now) charge_ns(done - now);
}

void command(Card& c, uint8_t value) {
    if (c.expect_output_sample) {
        // One output sample: no program plays any, so it goes nowhere.
        c.expect_output_sample = false;
        return;
    }
    switch (value) {
        case 0xD1:
            c.speaker = true;
            break;
        case 0xD3:
            c.speaker = false;
            break;
        case 0x20:
            convert_input(c);
            break;
        case 0x10:
            c.expect_output_sample = true;
            break;
        default:
            break;  // commands this card does not know are ignored
    }
    c.log.speaker = c.speaker;
}

void reset(Card& c) {
    c.offered.clear();
    c.expect_output_sample = false;
    c.reads_since_reset = 0;
    if (c.mode == DspTestMode::Normal) c.offered.push_back(0xAA);
}

}  // namespace

bool dsp_port_read(uint16_t port, uint8_t& value) {
    Card& c = card();
    if (c.mode == DspTestMode::Absent) return false;
    switch (port) {
        case kReadStatusPort:
            switch (c.mode) {
                case DspTestMode::Mute:
                    value = 0x7F;
                    break;
                case DspTestMode::NeverReady:
                case DspTestMode::ReadyOnRead:
                    value = 0xFF;
                    break;
                default:
                    value = c.offered.empty() ? 0x7F : 0xFF;
            }
            return true;
        case kReadDataPort:
            ++c.log.data_reads;
            if (c.mode == DspTestMode::NeverReady) {
                value = 0x00;
            } else if (c.mode == DspTestMode::ReadyOnRead) {
                value = ++c.reads_since_reset == c.ready_read ? 0xAA : 0x00;
            } else if (!c.offered.empty()) {
                c.last_read = c.offered.front();
                c.offered.pop_front();
                value = c.last_read;
            } else {
                value = c.last_read;  // nothing new: the latch still holds the last byte
            }
            return true;
        case kWritePort:
            value = 0x7F;  // never busy: commands are taken at once
            return true;
        case kResetPort:
            value = 0xFF;
            return true;
        default:
            return false;
    }
}

bool dsp_port_write(uint16_t port, uint8_t value) {
    Card& c = card();
    if (c.mode == DspTestMode::Absent) return false;
    switch (port) {
        case kResetPort:
            if (value & 1) {
                c.reset_high = true;
            } else if (c.reset_high) {
                c.reset_high = false;
                reset(c);
            }
            return true;
        case kWritePort:
            if (c.logging) c.log.written.push_back(value);
            command(c, value);
            return true;
        case kReadDataPort:
        case kReadStatusPort:
            return true;  // read-only ports swallow writes
        default:
            return false;
    }
}

void dsp_shutdown() {
    card().input.reset();
}

void dsp_test_mode(DspTestMode mode, int ready_read) {
    Card& c = card();
    c.mode = mode;
    c.ready_read = ready_read;
    c.reads_since_reset = 0;
    c.offered.clear();
    c.logging = true;
    c.log = DspTestLog{};
}

const DspTestLog& dsp_test_log() {
    return card().log;
}

}  // namespace pc
