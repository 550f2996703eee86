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

struct TextScreen {
    uint8_t cells[kTextRows][kTextCols][2];  // character, attribute
    int col = 0, row = 0;                    // 0-based cursor
    uint8_t attr = 0x07;                     // attribute of console writes
    uint16_t cursor_shape = 0x0607;
};

TextScreen& text_screen();

// The host's view of the text screen. The emulated screen is the truth; a
// mirror shows it on standard output as it changes.
class TextMirror {
  public:
    virtual ~TextMirror() = default;
    // Mode 3 was set: a fresh, blank page.
    virtual void page_begin() {}
    // A character was written by the console at the cursor (before the
    // cursor moved), or a control character was obeyed.
    virtual void teletype(uint8_t /*ch*/) {}
    // A cell changed outside the teletype path (BIOS write, cell copy).
    virtual void cell_changed(int /*col*/, int /*row*/) {}
    // The cursor moved outside the teletype path.
    virtual void cursor_moved() {}
    // The screen scrolled up by one row.
    virtual void scrolled() {}
    // Output so far should reach the host now.
    virtual void flush() {}
    // The program is ending.
    virtual void finish() {}
};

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
// Writes text.txt and text.bin into the directory.
void write_text_dump(const std::string& dir);
void text_screen_finish();

}  // namespace pc
