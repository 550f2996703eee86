// SPDX-License-Identifier: MIT
#pragma once
// The emulated PC as the toolkit sees it: video memory, I/O ports, the BIOS
// and driver interrupts with registers, the keyboard buffer, the clock, the
// PC speaker and the text console. Everything behind these calls (the window,
// the terminal, scripted input, recordings) is the platform's own business.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

// ---------------------------------------------------------------- memory

constexpr int kScreenW = 320;
constexpr int kScreenH = 200;
constexpr int kVideoBytes = kScreenW * kScreenH;

// Video memory of mode 0x13: the 64,000 bytes at segment 0xA000.
uint8_t* video_ram();

// The machine charges time for the work the PC does. Two counters feed the
// clock, folded into virtual time at the next synchronisation point so that a
// pixel access stays a single store plus an increment:
//  - pixel_calls: single-pixel toolkit calls made by a program (put_pixel,
//    get_pixel). Each program's cost profile gives them a price that also
//    covers the program's own per-object arithmetic around them.
//  - vram_bytes: bytes moved by block operations (runs, fills, copies).
inline uint64_t pixel_calls = 0;
inline uint64_t vram_bytes = 0;
inline void charge_pixel() {
    ++pixel_calls;
}
inline void charge_vram(uint64_t n = 1) {
    vram_bytes += n;
}

// ---------------------------------------------------------------- ports

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

// ---------------------------------------------------------------- interrupts

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t al() const { return uint8_t(ax); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
};

// Software interrupt: 0x10 BIOS video, 0x33 mouse driver.
void int86(uint8_t number, Regs& regs);

// ---------------------------------------------------------------- keyboard

// One keyboard poll (a "poll" in --snap/--input terms): true when a key, or
// the second half of an extended key, is waiting. Does not consume it.
bool kbhit();
// The next key as the DOS runtime reads it: the character code, or 0 for an
// extended key whose scan code the next call returns. Waits when nothing is
// waiting; at the end of all input it answers Enter so nothing waits for ever.
uint8_t getch();
// True when all input is used up: scripted input in a headless run, or
// standard input that has ended when it is not a terminal.
bool input_exhausted();

// ---------------------------------------------------------------- time

void delay_ms(uint32_t ms);
// Seconds since the epoch on the machine's clock (--clock fixes the start).
int64_t clock_seconds();
// Virtual milliseconds since the machine started.
double virtual_ms();

// ---------------------------------------------------------------- speaker

void speaker_on(uint32_t hz);
void speaker_off();

// ---------------------------------------------------------------- console

// Writes bytes through the console at the cursor with the current attribute
// (teletype rules: CR returns, LF moves down and scrolls on the last row).
void console_out(const char* bytes, size_t n);
void console_attr(uint8_t attr);
uint8_t console_attr();
// 0-based column and row of the shared console/BIOS cursor.
void console_set_cursor(int col, int row);
void console_get_cursor(int& col, int& row);
// Rectangle of cells, 0-based, inclusive; two bytes per cell (char, attr).
void text_cells_read(int left, int top, int right, int bottom, uint8_t* cells);
void text_cells_write(int left, int top, int right, int bottom, const uint8_t* cells);

// ---------------------------------------------------------------- files

// Data files the programs read (the font): looked for where the program was
// started, then beside the program's own executable (the build tree), then in
// the installed data directory found from the executable (EXE_DIR/../../
// share/mode13 by default). A name with a directory part is opened only as
// given. Only a regular file opens; nullptr when no place has one.
FILE* open_data_file(const char* name);

// The directory of the running executable, without a trailing slash; empty
// when it cannot be found.
std::string executable_dir();

// ---------------------------------------------------------------- process

// Ends the program with the given status after shutting the machine down
// (terminal restored, recordings and dumps written).
[[noreturn]] void dos_exit(int status);

// Test hook: when set, the next allocation the toolkit asks the machine for
// fails (set by --fail-alloc, which the tests use).
bool allocation_should_fail();

}  // namespace pc
