// SPDX-License-Identifier: MIT
#pragma once
// The text screen shown on a terminal. Each page begins at the start of the
// line below everything shown so far and takes terminal lines only as the
// program reaches its rows; rows and columns are reached with relative cursor
// moves, so nothing above the page is touched and the scrollback stays whole.
// Cells appear in the 16 text colours as ANSI colours, their code page 437
// characters as Unicode; blanks on a coloured background stay coloured.
// When the page ends, and when the program ends on any path, the colours are
// reset, the cursor shown and left at the start of the line below the page.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/text_screen.h"

namespace pc {

// The SGR sequence that selects a text attribute: foreground in the low
// nibble, background in the high one. Light grey on black is the terminal's
// own colours; a black background is the terminal's background.
std::string attr_sgr(uint8_t attr);

class TerminalMirror : public TextMirror {
  public:
    using Writer = std::function<void(std::string_view)>;
    // `cols` and `rows` give the terminal's size (0: ask the terminal on
    // standard output at each page).
    TerminalMirror(Writer write, int cols, int rows);

    void page_begin() override;
    void page_end() override;
    void teletype(uint8_t ch) override;
    void cell_changed(int col, int row) override;
    void cursor_moved() override;
    void scrolling() override;
    void flush() override;
    void finish() override;

  private:
    void query_size();
    // Brings the terminal to the emulated page: new lines, changed cells,
    // the cursor. Appends to out_.
    void sync();
    void grow_to(int rows);
    void move_to(int col, int row);
    void set_attr(uint8_t attr);
    void put_glyph(uint8_t ch);  // at the terminal cursor, which moves on
    // The moves from the terminal cursor to the start of the line below the
    // page, as the terminal stands after the last update.
    std::string leave_moves() const;
    void close_page();
    void send();
    void prepare_emergency();

    Writer write_;
    int fixed_cols_, fixed_rows_;
    int term_cols_ = 80, term_rows_ = 25;

    bool open_ = true;  // a page is being shown
    int used_ = 0;      // terminal lines the page has taken
    int cur_col_ = 0;   // the terminal cursor, page-relative; -1: unknown
    int cur_row_ = 0;
    int sgr_ = -1;                         // the attribute the terminal draws in; -1: its own
    int cursor_on_ = -1;                   // cursor visibility sent last; -1: unknown
    int synced_col_ = 0, synced_row_ = 0;  // the emulated cursor last shown
    bool dirty_ = true;
    uint8_t shown_[kTextRows][kTextCols][2];
    std::string out_;
};

// Installs the mirror for standard output: the terminal mirror when it is a
// terminal that takes escape sequences, the plain one otherwise.
void install_text_mirror();

// Resets colours, shows the cursor and leaves it below the page, from a
// signal handler: only async-signal-safe calls.
void text_mirror_emergency_restore();

}  // namespace pc
