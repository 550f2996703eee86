// SPDX-License-Identifier: MIT
#include "toolkit/display.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/services.h"

// Draws colour indexes into a 320 by 200 frame, either directly in the machine's video memory or
// in a heap buffer of the same size, and moves palette entries through the VGA ports. Both routes
// reduce a position to a linear offset and drop what falls outside the frame, but only work on
// video memory is charged to the machine's access count. alloc_buffer has to run before the buffer
// is drawn in or copied. grab_screen then fills it from the screen, and show_buffer makes its
// contents visible.
uint8_t* video_memory = pc::video_ram();
uint8_t* screen_buffer = nullptr;
uint8_t saved_palette[256][3];

namespace {

constexpr uint16_t DAC_READ_INDEX = 0x3C7;
constexpr uint16_t DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t DAC_DATA = 0x3C9;
constexpr uint16_t INPUT_STATUS = 0x3DA;
constexpr uint8_t RETRACE_BIT = 0x08;

int32_t offset_of(int16_t x, int16_t y) {
    // The shifts add y * 256 and y * 64 to make y * 320: x = 5, y = 2 gives 512 + 128 + 5 = 645.
    // An x past the right edge lands in the next row.
    return (int32_t(y) << 8) + (int32_t(y) << 6) + x;
}
bool on_frame(int32_t offset) {
    // The unsigned cast turns a negative offset into a huge number, so one comparison checks both
    // ends.
    return uint32_t(offset) < uint32_t(SCREEN_BYTES);
}

// A run of bytes from a linear offset, clipped to the frame as the pixel rule
// clips each of its pixels.
void fill_run(uint8_t* base, int32_t offset, int32_t count, int colour) {
    if (count <= 0) return;
    // An offset of -3 with a count of 10 becomes bytes 0 to 6. A run wholly outside the frame
    // leaves begin at or past end and writes nothing.
    int32_t begin = offset < 0 ? 0 : offset;
    int32_t end = offset + count > SCREEN_BYTES ? SCREEN_BYTES : offset + count;
    if (begin < end) std::memset(base + begin, uint8_t(colour), size_t(end - begin));
}

// The boxes and frames address each pixel by the same offset rule as
// put_pixel; they are charged as block memory traffic, not as program calls.
void plot(int32_t x, int32_t y, int colour) {
    int32_t offset = (y << 8) + (y << 6) + x;
    // Charged before the frame test, so pixels that fall outside count as well.
    pc::charge_vram();
    if (on_frame(offset)) video_memory[offset] = uint8_t(colour);
}

}  // namespace

void set_video_mode(int16_t mode) {
    pc::Regs r;
    r.ax = uint16_t(mode);  // function 0 (AH = 0) for mode numbers below 0x100
    pc::int86(0x10, r);
}

void wait_retrace() {
    // Waits out a retrace already in progress, so that the second loop catches the start of the
    // next one. Without it, a call made late in a retrace would return with little of it left.
    while (pc::inp(INPUT_STATUS) & RETRACE_BIT) {
    }
    while (!(pc::inp(INPUT_STATUS) & RETRACE_BIT)) {
    }
}

void hline(int16_t x1, int16_t x2, int16_t y, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    // The larger end is left out, unlike in the boxes: 10 to 20 fills the 10 pixels 10 to 19, and
    // equal ends draw nothing.
    int32_t count = int32_t(x2) - x1;
    pc::charge_vram(uint64_t(count > 0 ? count : 0));
    fill_run(video_memory, offset_of(x1, y), count, colour);
}

void buf_put_pixel(int16_t x, int16_t y, int colour) {
    int32_t offset = int32_t(y) * 320 + x;
    if (on_frame(offset)) screen_buffer[offset] = uint8_t(colour);
}

int16_t buf_get_pixel(int16_t x, int16_t y) {
    int32_t offset = int32_t(y) * 320 + x;
    return on_frame(offset) ? screen_buffer[offset] : 0;
}

void buf_hline(int16_t x1, int16_t x2, int16_t y, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    // Leaves out the larger end, as hline does.
    fill_run(screen_buffer, int32_t(y) * 320 + x1, int32_t(x2) - x1, colour);
}

void grab_screen() {
    pc::charge_vram(SCREEN_BYTES);
    std::memcpy(screen_buffer, video_memory, SCREEN_BYTES);
}

void show_buffer() {
    pc::charge_vram(SCREEN_BYTES);
    std::memcpy(video_memory, screen_buffer, SCREEN_BYTES);
}

void alloc_buffer() {
    // calloc makes the buffer start as colour 0 throughout. allocation_should_fail forces the null
    // result, which takes the same failure path as a real shortage.
    screen_buffer = pc::allocation_should_fail()
                        ? nullptr
                        : static_cast<uint8_t*>(std::calloc(SCREEN_BYTES, 1));
    if (screen_buffer == nullptr) {
        console_write("Failed!\r\n\r\n");
        console_write("Sorry,  this program requires 64K of free \r\n");
        console_write("conventional memory for screen buffering. \r\n");
        console_write("Try  freeing up some  memory  and running \r\n");
        console_write("this  program  again.                     \r\n");
        pc::dos_exit(1);
    }
}

void free_buffer() {
    std::free(screen_buffer);
    // Clearing the pointer makes a repeated call harmless, since freeing null does nothing.
    screen_buffer = nullptr;
}

void swap_ints(int16_t* a, int16_t* b) {
    int16_t t = *a;
    *a = *b;
    *b = t;
}

void fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);
    // The counters are wider than the int16_t corners, so an edge at 32767 still ends the loop
    // instead of wrapping round.
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) plot(x, y, colour);
}

void fill_box_columns(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y) plot(x, y, colour);
}

void fill_box_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);
    // Adding 1 keeps the right edge inside the run: columns 10 to 20 make 11 bytes.
    int32_t count = int32_t(x2) + 1 - x1;
    for (int32_t y = y1; y <= y2; ++y) {
        pc::charge_vram(uint64_t(count));
        fill_run(video_memory, y * 320 + x1, count, colour);
    }
}

void buf_fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y) buf_put_pixel(int16_t(x), int16_t(y), colour);
}

void draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);
    // Each corner is plotted by both loops, and charged twice: a 10 by 10 frame takes 40 plots for
    // 36 pixels.
    for (int32_t x = x1; x <= x2; ++x) {
        plot(x, y1, colour);
        plot(x, y2, colour);
    }
    for (int32_t y = y1; y <= y2; ++y) {
        plot(x1, y, colour);
        plot(x2, y, colour);
    }
}

void buf_draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
    if (x2 < x1) swap_ints(&x1, &x2);
    if (y2 < y1) swap_ints(&y1, &y2);
    for (int32_t x = x1; x <= x2; ++x) {
        buf_put_pixel(int16_t(x), y1, colour);
        buf_put_pixel(int16_t(x), y2, colour);
    }
    for (int32_t y = y1; y <= y2; ++y) {
        buf_put_pixel(x1, int16_t(y), colour);
        buf_put_pixel(x2, int16_t(y), colour);
    }
}

void set_dac(int index, int red, int green, int blue) {
    // One index write is followed by exactly three data writes, in red, green, blue order, because
    // the DAC steps through the components itself. Each component is 6 bits wide, 0 to 63.
    pc::outp(DAC_WRITE_INDEX, uint8_t(index));
    pc::outp(DAC_DATA, uint8_t(red));
    pc::outp(DAC_DATA, uint8_t(green));
    pc::outp(DAC_DATA, uint8_t(blue));
}

void get_dac(int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
    // Reading has its own index port; the three reads must keep the same component order.
    pc::outp(DAC_READ_INDEX, uint8_t(index));
    *red = pc::inp(DAC_DATA);
    *green = pc::inp(DAC_DATA);
    *blue = pc::inp(DAC_DATA);
}

void save_palette() {
    // Overwrites any earlier copy, so call it while the palette to be kept is still loaded.
    for (int i = 0; i < 256; ++i)
        get_dac(i, &saved_palette[i][0], &saved_palette[i][1], &saved_palette[i][2]);
}
