// SPDX-License-Identifier: MIT
#pragma once
// Text-mode console helpers: string building, centred output, a digit test,
// the BIOS cursor and character services on display page 0, and a framed box
// in the box-drawing characters of code page 437.
//
// Positions handed to these functions are 1-based, column first (column
// 1..80, row 1..25); the BIOS underneath counts from 0, and cursor_col and
// cursor_row report its 0-based values as they are.
//
// The string builders return a std::string the caller owns (no manual
// release); inputs are plain zero-terminated byte strings in code page 437.

#include <cstdint>
#include <string>

// `count` copies of `c`, appended one at a time; a count of 0 or less gives
// the empty string.
std::string repeat_char(int16_t count, char c);
// `text` without any carriage return (13) or line feed (10); at most 255
// characters are kept.
std::string strip_newlines(const char* text);
// `text` without any occurrence of `c`; at most 255 characters are kept.
std::string strip_char(const char* text, char c);

// Writes `text` with the console write on `row`, starting at column
// 40 - len / 2.
void center_text(const char* text, int16_t row);
// 1 when every character is a digit 0..9 (the empty string included), else 0.
int16_t is_all_digits(const char* text);

// BIOS function 9: `c` once at the cursor with attribute 7; the cursor stays.
void put_cell(char c);
// Polls the keyboard until a key is waiting and returns 1; the key is left
// unread. End of input counts as a key, so this never waits for ever.
int16_t wait_key();

// BIOS function 2 with row - 1 and column - 1.
void set_cursor(int16_t col, int16_t row);
// BIOS function 3: the cursor's column and row, 0-based.
int16_t cursor_col();
int16_t cursor_row();
// BIOS function 1: start scan line in the high byte, end line in the low.
void set_cursor_shape(uint8_t start, uint8_t end);
void hide_cursor();    // shape 0x2000
void normal_cursor();  // shape 0x0708

// A framed box over columns x1..x2 and rows y1..y2 (either pair may come in
// any order), the inside cleared to blanks, in the current console colours.
// Style 1 is a single line, style 2 a double line. Defined for boxes at least
// two columns wide.
void text_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style);
