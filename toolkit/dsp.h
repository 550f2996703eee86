// SPDX-License-Identifier: MIT
#pragma once
// Sound Blaster DSP in direct mode: the program asks for each 8-bit sample
// with a command and reads it back at once. No DMA, no interrupts; the
// sampling rate is the rate at which the program asks.
//
// Every wait on the card's status bits is bounded: a card that never answers
// makes dsp_read_sample() deliver SAMPLE_SILENCE instead of hanging.

#include <cstdint>

constexpr uint16_t DSP_BASE = 0x220;
constexpr uint16_t DSP_RESET_PORT = DSP_BASE + 0x6;        // write 1, then 0
constexpr uint16_t DSP_READ_DATA_PORT = DSP_BASE + 0xA;    // next byte from the DSP
constexpr uint16_t DSP_WRITE_PORT = DSP_BASE + 0xC;        // command/data; bit 7 busy
constexpr uint16_t DSP_READ_STATUS_PORT = DSP_BASE + 0xE;  // bit 7: a byte is waiting
constexpr uint8_t DSP_READY = 0xAA;                        // delivered after a reset

constexpr uint8_t DSP_CMD_SPEAKER_ON = 0xD1;
constexpr uint8_t DSP_CMD_SPEAKER_OFF = 0xD3;
constexpr uint8_t DSP_CMD_DIRECT_IN = 0x20;
constexpr uint8_t DSP_CMD_DIRECT_OUT = 0x10;

// The input level of silence; louder sound swings further from it.
constexpr uint8_t SAMPLE_SILENCE = 128;

// Reads made by dsp_reset() at most while it waits for DSP_READY.
constexpr int16_t DSP_RESET_READS = 100;
// Status polls before a wait gives up (far beyond what a working card needs).
constexpr int32_t DSP_WAIT_POLLS = 1000;

// Reset pulse, then up to 100 reads for DSP_READY: true when it came.
bool dsp_reset();
// Waits until the card takes a byte, then writes it.
void dsp_write(uint8_t value);
// Waits until a byte is waiting, then reads it.
uint8_t dsp_read();
void dsp_speaker_on();
void dsp_speaker_off();
// One direct-mode input sample, 0 to 255 (128 is silence).
uint8_t dsp_read_sample();
// One direct-mode output sample.
void dsp_write_sample(uint8_t value);
