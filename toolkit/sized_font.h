// SPDX-License-Identifier: MIT
#pragma once
// Sized Font File: a scalable bitmap font read from a small text-like file
// and drawn pixel by pixel into video memory at a pen position, in a chosen
// colour and at an integer magnification.
//
// File layout (read in DOS text mode: CR LF is one byte 10, Ctrl-Z ends it):
//   "Sized Font File" ...rest of line...
//   CCWWHH + line end              count, width, height as digit pairs
//   the character set + line end   char_count characters in glyph order
//   two bytes
//   per glyph: width x height cell bytes column by column, then "//"
// A cell byte is 15 (pen colour), 6, 8 (those palette indices) or 7
// (transparent). Any other byte is kept as a transparent cell and the 25
// bytes after it are thrown away.

#include <cstdint>
#include <cstdio>

struct SizedFont {
    int16_t char_width;   // cell columns of every glyph
    int16_t char_height;  // cell rows of every glyph
    int16_t char_count;   // characters in the set, and glyphs
    int16_t pen_x;        // top-left corner of the last character placed
    int16_t pen_y;
    int16_t scale_x;  // magnification, at least 1
    int16_t scale_y;
    uint8_t color;    // drawn for cells of code 15
    char* charset;    // char_count characters and a terminating zero
    uint8_t* glyphs;  // char_count row-major grids of char_width x char_height
    // Bytes held in glyphs. The grid never exceeds 65535 cells: cells of a
    // larger font are read from the file and dropped, and draw as blanks.
    uint16_t glyph_bytes;
};

constexpr int16_t SFF_ERR_OPEN = 3;
constexpr int16_t SFF_ERR_SIGNATURE = 5;
// Memory for the set or the glyph grid could not be had.
constexpr int16_t SFF_ERR_MEMORY = 8;

// The renderer searches this many positions of a font's set.
constexpr int16_t SFF_LOOKUP_LEN = 83;
// Bytes dropped after a cell byte that is no cell code.
constexpr int16_t SFF_CELL_SKIP = 25;

constexpr uint8_t SFF_CELL_COLOR = 15;
constexpr uint8_t SFF_CELL_SHADE_DARK = 6;
constexpr uint8_t SFF_CELL_SHADE_GREY = 8;
constexpr uint8_t SFF_CELL_BLANK = 7;

// The signature that starts the first line.
extern const char SFF_SIGNATURE[16];  // "Sized Font File"
// The standard set of 83 characters: A-Z, a-z, 1-9 and 0, then 21 signs.
extern const char SFF_STANDARD_SET[84];
// The closing text a font file may carry after its last separator.
extern const char SFF_END_TEXT[26];  // "-End of Sized Font File--"

// Reads the font file into the record. 0 on success, SFF_ERR_OPEN when the
// file cannot be opened, SFF_ERR_SIGNATURE (after printing "String: %s" with
// what was read) when it is not a Sized Font File; on failure the record is
// left as it was. The file is looked for in the current directory, then
// beside the program. A short file is no error: the cells it lacks are blank.
int16_t sff_load(const char* path, SizedFont* font);
// The same from a stream already open for binary reading (the DOS text-mode
// rules are applied here). The stream is not closed.
int16_t sff_load_stream(FILE* file, SizedFont* font);

void sff_set_position(int16_t x, int16_t y, SizedFont* font);
void sff_set_color(int color, SizedFont* font);
// Values below 1 become 1.
void sff_set_scale(int16_t sx, int16_t sy, SizedFont* font);
// Draws a zero-terminated string at the pen and moves the pen along.
void sff_draw_text(const char* text, SizedFont* font);
