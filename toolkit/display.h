// SPDX-License-Identifier: MIT
#pragma once
// Mode 0x13 display: mode switching, retrace wait, pixels, runs, boxes and
// frames on the screen or in the off-screen buffer, and the VGA palette.
// Nothing here clips: a pixel is addressed by its linear offset y * 320 + x,
// and an offset outside the 64,000-byte frame reads 0 and writes nothing.

#include <cstdint>

#include "platform/pc.h"

constexpr int16_t SCREEN_W = 320;
constexpr int16_t SCREEN_H = 200;
constexpr int32_t SCREEN_BYTES = 64000;

extern uint8_t* video_memory;
extern uint8_t* screen_buffer;
extern uint8_t saved_palette[256][3];

void set_video_mode(int16_t mode);
void wait_retrace();

// Screen pixels are inline: a computed store or load and the machine's
// access count, nothing more.
inline void put_pixel(int16_t x, int16_t y, int colour) {
    int32_t offset = (int32_t(y) << 8) + (int32_t(y) << 6) + x;
    pc::charge_pixel();
    if (uint32_t(offset) < uint32_t(SCREEN_BYTES)) video_memory[offset] = uint8_t(colour);
}

inline int16_t get_pixel(int16_t x, int16_t y) {
    int32_t offset = (int32_t(y) << 8) + (int32_t(y) << 6) + x;
    pc::charge_pixel();
    if (uint32_t(offset) < uint32_t(SCREEN_BYTES)) return video_memory[offset];
    return 0;
}

void hline(int16_t x1, int16_t x2, int16_t y, int colour);

void buf_put_pixel(int16_t x, int16_t y, int colour);
int16_t buf_get_pixel(int16_t x, int16_t y);
void buf_hline(int16_t x1, int16_t x2, int16_t y, int colour);

void grab_screen();
void show_buffer();
void alloc_buffer();
void free_buffer();

void swap_ints(int16_t* a, int16_t* b);

// fill_box runs rows outer; fill_box_columns is the column-outer copy one
// program carries, fill_box_rows the row-block copy of two others. All three
// fill the same inclusive rectangle.
void fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);
void fill_box_columns(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);
void fill_box_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);
void buf_fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);
void draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);
void buf_draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);

void set_dac(int index, int red, int green, int blue);
void get_dac(int index, uint8_t* red, uint8_t* green, uint8_t* blue);
void save_palette();
