// SPDX-License-Identifier: MIT
#include "toolkit/dsp.h"

#include "platform/pc.h"

namespace {

// Waits until the write buffer can take a byte and writes it. False when the
// card stayed busy for the whole bounded wait (then nothing is written).
bool write_when_free(uint8_t value) {
    for (int32_t polls = 0; polls < DSP_WAIT_POLLS; ++polls) {
        if ((pc::inp(DSP_WRITE_PORT) & 0x80) == 0) {
            pc::outp(DSP_WRITE_PORT, value);
            return true;
        }
    }
    return false;
}

// Waits until a byte is waiting and reads it. False when none came.
bool read_when_ready(uint8_t& value) {
    for (int32_t polls = 0; polls < DSP_WAIT_POLLS; ++polls) {
        if (pc::inp(DSP_READ_STATUS_PORT) & 0x80) {
            value = pc::inp(DSP_READ_DATA_PORT);
            return true;
        }
    }
    return false;
}

}  // namespace

bool dsp_reset() {
    pc::outp(DSP_RESET_PORT, 1);
    // The card needs the line high for a few microseconds.
    volatile int pass = 0;
    while (pass < 4) {
        int next = pass + 1;
        pass = next;
    }
    pc::outp(DSP_RESET_PORT, 0);
    int16_t count = DSP_RESET_READS;
    while (count > 0) {
        if (dsp_read() == DSP_READY) return true;
        --count;
    }
    return false;
}

void dsp_write(uint8_t value) {
    write_when_free(value);
}

uint8_t dsp_read() {
    uint8_t value = SAMPLE_SILENCE;
    read_when_ready(value);
    return value;
}

void dsp_speaker_on() {
    dsp_write(DSP_CMD_SPEAKER_ON);
}

void dsp_speaker_off() {
    dsp_write(DSP_CMD_SPEAKER_OFF);
}

uint8_t dsp_read_sample() {
    // A card that does not take the command has no sample to give: the input
    // is then quiet rather than whatever the idle bus reads.
    if (!write_when_free(DSP_CMD_DIRECT_IN)) return SAMPLE_SILENCE;
    return dsp_read();
}

void dsp_write_sample(uint8_t value) {
    if (write_when_free(DSP_CMD_DIRECT_OUT)) write_when_free(value);
}
