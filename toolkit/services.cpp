// SPDX-License-Identifier: MIT
#include "toolkit/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pc.h"

namespace {
// Thin services over the platform layer for keys, delays, the speaker and the console, plus
// library functions with fixed behaviour in namespace dos. Callers count columns and rows from 1
// while the platform counts from 0, so the wrappers shift coordinates on the way in and out. The
// random helpers share this one generator state, so every draw advances the sequence for all
// callers.
uint32_t rand_next = 1;  // the standard library's generator state; 1 until srand
}

int16_t key_waiting() {
    return pc::kbhit() ? 1 : 0;
}

uint8_t read_key() {
    return pc::getch();
}

void wait_ms(int32_t ms) {
    // A negative value cast to unsigned would become a very long delay, so it is skipped.
    if (ms > 0) pc::delay_ms(uint32_t(ms));
}

void tone_on(int32_t hz) {
    pc::speaker_on(uint32_t(hz > 0 ? hz : 0));
}
void tone_off() {
    pc::speaker_off();
}

void console_write(const char* text) {
    pc::console_out(text, std::strlen(text));
}
void console_write_char(char c) {
    pc::console_out(&c, 1);
}
void console_set_attr(uint8_t attr) {
    pc::console_attr(attr);
}

void console_goto(int16_t col, int16_t row) {
    pc::console_set_cursor(col - 1, row - 1);
}

void console_where(int16_t* col, int16_t* row) {
    int c = 0, r = 0;
    pc::console_get_cursor(c, r);
    *col = int16_t(c + 1);
    *row = int16_t(r + 1);
}

void read_text_cells(const TextRect& rect, uint8_t* cells) {
    pc::text_cells_read(rect.left - 1, rect.top - 1, rect.right - 1, rect.bottom - 1, cells);
}

void write_text_cells(const TextRect& rect, const uint8_t* cells) {
    pc::text_cells_write(rect.left - 1, rect.top - 1, rect.right - 1, rect.bottom - 1, cells);
}

// Scales a draw r of 0..32767: r = 16384 with n = 320 gives 160. The product stays within 32 bits
// for n up to 65538.
int32_t random_below(int32_t n) {
    return int32_t(dos::rand()) * n / 32768;
}

namespace dos {

int rand() {
    rand_next = rand_next * 1103515245u + 12345u;
    // Takes bits 16 to 30 of the state; from state 1 the first result is 16838.
    return int((rand_next / 65536u) % 32768u);
}

void srand(uint32_t seed) {
    rand_next = seed;
}

int32_t time(int32_t* out) {
    int32_t now = int32_t(pc::clock_seconds());
    if (out) *out = now;
    return now;
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring the length consumes an argument list, so it works on a copy and the real pass uses
    // the original.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(args);
        return n;
    }
    // The extra byte takes the terminating zero, which the resize below drops again.
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(size_t(n));
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    pc::console_out(out.data(), out.size());
    // Added carriage returns are not counted: "a\n" sends three bytes and returns 2.
    return n;
}

int sprintf(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsprintf(out, format, args);
    va_end(args);
    return n;
}

int32_t atol(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    // Only one sign is taken, so "-+5" stops at the plus and gives 0.
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10u + uint32_t(*p++ - '0');
    // Unsigned arithmetic makes overflow wrap in a defined way: "4294967295" comes out as -1.
    if (negative) value = 0u - value;
    return int32_t(value);
}

int32_t atoi(const char* text) {
    return atol(text);
}

int strcmp(const char* a, const char* b) {
    return std::strcmp(a, b);
}

// Changes only a to z, whatever the host's locale.
int toupper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace dos
