// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 text screen: cells of character and attribute, the cursor
// shared by the console and the BIOS, the teletype rules, and console text
// drawn as 8 x 8 glyphs on the graphics screen while mode 0x13 is set.

#include <cstdint>
#include <memory>
#include <string>

namespace pc {

constexpr int kTextCols = 80;
constexpr int kTextRows = 25;

// The host's view of the text screen. The emulated screen is the truth; a
// mirror shows it on standard output as it changes. A page is the text shown
// between two mode sets: it begins blank when mode 3 is set and ends when the
// next mode set (or the end of the program) leaves it.
class TextMirror {
  public:
    virtual ~TextMirror() = default;
    // Mode 3 was set: a fresh, blank page (the cells are cleared already).
    virtual void page_begin() {}
    // The page is about to be left by a mode set; its cells and cursor are
    // still there.
    virtual void page_end() {}
    // A character is about to be written by the console at the cursor, or a
    // control character obeyed.
    virtual void teletype(uint8_t /*ch*/) {}
    // A cell changed outside the teletype path (BIOS write, cell copy).
    virtual void cell_changed(int /*col*/, int /*row*/) {}
    // The cursor moved, or changed shape, outside the teletype path.
    virtual void cursor_moved() {}
    // The screen is about to scroll up by one row: row 0 is still there.
    virtual void scrolling() {}
    // Output so far should reach the host now.
    virtual void flush() {}
    // The program waits for a key that has not been typed yet: what it
    // asks must be readable before the user answers.
    virtual void input_wait() { flush(); }
    // The program is ending.
    virtual void finish() {}
};

struct Vga;

struct TextScreen {
    TextScreen();

    uint8_t cells[kTextRows][kTextCols][2];  // character, attribute
    int col = 0, row = 0;                    // 0-based cursor
    uint8_t attr = 0x07;                     // attribute of console writes
    uint16_t cursor_shape = 0x0607;
    // Where text goes while mode 0x13 is set (glyphs on the graphics screen).
    Vga* vga = nullptr;
    // Who shows the text screen on the host; nothing until one is set.
    std::unique_ptr<TextMirror> mirror;
};

TextScreen& text_screen();

// The number of rows a page occupies: every row up to the last one with
// something visible on it (a character, or a blank on a coloured
// background), and the cursor's row when the cursor is past column 1 (one
// row less when it sits at column 1: the next line starts there).
int page_rows(const uint8_t (*cells)[kTextCols][2], int cursor_col, int cursor_row);
// A cell shows nothing on a black background.
inline bool cell_is_blank(const uint8_t* cell) {
    uint8_t ch = cell[0];
    return (ch == ' ' || ch == 0 || ch == 0xFF) && (cell[1] & 0xF0) == 0;
}

void set_text_mirror(std::unique_ptr<TextMirror> mirror);
TextMirror& text_mirror();

// Mode switches.
void text_mode_begin();      // mode 3: blank cells, attribute 7, cursor home
void graphics_mode_begin();  // mode 0x13

// The teletype write of one byte at the cursor with the current attribute.
void text_teletype(uint8_t ch);
// BIOS function 9: character and attribute at the cursor, count times, the
// cursor not moving.
void text_write_char_attr(uint8_t ch, uint8_t attr, int count);

// Loads a text.bin image (4000 bytes of cells, cursor column and row,
// 1-based). Returns false with a message when the file is not one.
bool text_screen_load(const std::string& path, std::string& error);
// The screen as text.txt (25 lines, UTF-8, trailing blanks trimmed) and
// text.bin (the cells, then the cursor column and row, 1-based).
std::string text_dump_txt();
std::string text_dump_bin();
void text_screen_finish();

}  // namespace pc
