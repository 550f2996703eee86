// SPDX-License-Identifier: MIT
#pragma once
// Keyboard, console, timing, sound and the few standard-library services the
// programs lean on. The standard-library ones whose behaviour the programs
// depend on exactly (the random sequence, the clock, formatted output through
// the emulated console, 32-bit number conversion) live in namespace dos so
// they never mix with the host's own.

#include <cstdint>

int16_t key_waiting();
uint8_t read_key();
void wait_ms(int32_t ms);
void tone_on(int32_t hz);
void tone_off();

// Console text at the shared cursor with the current attribute. "\r" returns
// to column 1, "\n" moves one row down (scrolling on row 25) without return.
void console_write(const char* text);
void console_write_char(char c);
void console_set_attr(uint8_t attr);
void console_goto(int16_t col, int16_t row);     // 1-based
void console_where(int16_t* col, int16_t* row);  // 1-based

// A rectangle of text cells, 1-based and inclusive.
struct TextRect {
    int16_t left, top, right, bottom;
};
void read_text_cells(const TextRect& rect, uint8_t* cells);
void write_text_cells(const TextRect& rect, const uint8_t* cells);

// R(n): one rand() value r, then r * n / 32768 with the product in 32 bits.
int32_t random_below(int32_t n);
// The same draw as the programs keep it, a 16-bit value 0..n-1.
inline int16_t R(int32_t n) {
    return int16_t(random_below(n));
}

namespace dos {
// ISO C reference generator: next = next * 1103515245 + 12345, 0..32767.
int rand();
void srand(uint32_t seed);
// Whole seconds on the machine's clock.
int32_t time(int32_t* out = nullptr);
// Formatted output through the console; "\n" becomes "\r\n" as the DOS
// runtime's text mode does. Returns the number of characters written.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int sprintf(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Leading blanks, one sign, digits up to the first non-digit, 32-bit wrap.
int32_t atol(const char* text);
int32_t atoi(const char* text);
int strcmp(const char* a, const char* b);
int toupper(int c);
}  // namespace dos
