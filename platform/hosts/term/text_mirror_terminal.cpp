// SPDX-License-Identifier: MIT
// The text screen on standard output: mirrored on a terminal in colour, with
// relative moves (text_mirror_terminal.h), or plainly where it is no terminal.

#include "platform/hosts/term/text_mirror_terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/devices/cp437.h"
#include "platform/hosts/term/text_mirror_plain.h"
#include "platform/hosts/term/tty_owner.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

constexpr uint8_t kPlainAttr = 0x07;

// What a signal handler writes to leave the terminal in order: kept ready
// after every update of the terminal, in two slots so that the handler always
// finds a complete one.
struct EmergencyText {
    char bytes[256];
    volatile sig_atomic_t len = 0;
};
EmergencyText emergency_text[2];
volatile sig_atomic_t emergency_slot = -1;

void set_emergency_text(const std::string& text) {
    int slot = emergency_slot == 0 ? 1 : 0;
    size_t n = text.size() < sizeof emergency_text[slot].bytes ? text.size()
                                                               : sizeof emergency_text[slot].bytes;
    std::memcpy(emergency_text[slot].bytes, text.data(), n);
    emergency_text[slot].len = sig_atomic_t(n);
    emergency_slot = slot;
}

// Cancels an escape sequence cut short by a signal, then the terminal's own
// colours and a visible cursor.
constexpr const char* kReset = "\x18\x1b[0m\x1b[?25h";

void csi(std::string& out, int n, char final) {
    out += "\x1b[";
    out += std::to_string(n);
    out += final;
}

bool is_blank_char(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF;
}

bool same_look(const uint8_t* a, const uint8_t* b) {
    if (cell_is_blank(a) && cell_is_blank(b)) return true;
    return a[0] == b[0] && a[1] == b[1];
}

}  // namespace

std::string attr_sgr(uint8_t attr) {
    // Text colour numbers in ANSI order: blue is 1 here, 4 there.
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = attr & 0x0F, bg = attr >> 4;
    std::string s = "\x1b[0";
    if (!(fg == 7 && bg == 0)) {
        s += ';';
        s += std::to_string(fg < 8 ? 30 + ansi[fg] : 90 + ansi[fg - 8]);
    }
    if (bg != 0) {
        s += ';';
        s += std::to_string(bg < 8 ? 40 + ansi[bg] : 100 + ansi[bg - 8]);
    }
    s += 'm';
    return s;
}

TerminalMirror::TerminalMirror(Writer write, int cols, int rows)
    : write_(std::move(write)), fixed_cols_(cols), fixed_rows_(rows) {
    for (auto& row : shown_)
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = kPlainAttr;
        }
    query_size();
    prepare_emergency();
}

void TerminalMirror::query_size() {
    term_cols_ = fixed_cols_;
    term_rows_ = fixed_rows_;
    if (fixed_cols_ <= 0 || fixed_rows_ <= 0) {
        int cols = 0, rows = 0;
        bool known = tty::size(cols, rows);
        if (fixed_cols_ <= 0) term_cols_ = known ? cols : kTextCols;
        if (fixed_rows_ <= 0) term_rows_ = known ? rows : kTextRows;
    }
}

void TerminalMirror::page_begin() {
    query_size();
    open_ = true;
    used_ = 0;
    cur_col_ = cur_row_ = 0;
    for (auto& row : shown_)
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = kPlainAttr;
        }
    dirty_ = true;
    prepare_emergency();
}

void TerminalMirror::page_end() {
    if (!open_) return;
    sync();
    close_page();
    send();
}

void TerminalMirror::teletype(uint8_t) {
    dirty_ = true;
}

void TerminalMirror::cell_changed(int, int) {
    dirty_ = true;
}

void TerminalMirror::cursor_moved() {
    dirty_ = true;
    flush();
}

void TerminalMirror::scrolling() {
    if (!open_) return;
    // Show the screen as it stands, then let the terminal scroll with it: a
    // new line below the page's last one, the top line going up with the rest.
    sync();
    grow_to(kTextRows);
    move_to(cur_col_ < 0 ? 0 : cur_col_, kTextRows - 1);
    set_attr(kPlainAttr);
    out_ += "\r\n\x1b[K";
    cur_col_ = 0;
    std::memmove(shown_[0], shown_[1], sizeof shown_ - sizeof shown_[0]);
    for (auto& cell : shown_[kTextRows - 1]) {
        cell[0] = ' ';
        cell[1] = kPlainAttr;
    }
    dirty_ = true;
}

void TerminalMirror::flush() {
    if (open_ && dirty_) sync();
    send();
}

void TerminalMirror::finish() {
    page_end();
    if (sgr_ != kPlainAttr) set_attr(kPlainAttr);
    if (cursor_on_ == 0) {
        out_ += "\x1b[?25h";
        cursor_on_ = 1;
    }
    send();
}

void TerminalMirror::grow_to(int rows) {
    if (rows <= used_) return;
    // New lines in the terminal's own colours, so a scroll does not paint
    // them with a background.
    set_attr(kPlainAttr);
    if (used_ == 0) {
        out_ += "\r\x1b[K";
        used_ = 1;
        cur_col_ = cur_row_ = 0;
    }
    if (rows > used_) {
        move_to(cur_col_ < 0 ? 0 : cur_col_, used_ - 1);
        while (used_ < rows) {
            out_ += "\r\n\x1b[K";
            ++used_;
        }
        cur_row_ = used_ - 1;
        cur_col_ = 0;
    }
}

void TerminalMirror::move_to(int col, int row) {
    if (row != cur_row_) {
        if (row > cur_row_) {
            csi(out_, row - cur_row_, 'B');
        } else {
            csi(out_, cur_row_ - row, 'A');
        }
        cur_row_ = row;
    }
    if (col != cur_col_) {
        if (col == 0) {
            out_ += '\r';
        } else {
            csi(out_, col + 1, 'G');
        }
        cur_col_ = col;
    }
}

void TerminalMirror::put_glyph(uint8_t ch) {
    if (is_blank_char(ch)) {
        out_ += ' ';
    } else {
        append_utf8(out_, cp437_to_unicode(ch));
    }
}

void TerminalMirror::set_attr(uint8_t attr) {
    if (sgr_ == attr) return;
    out_ += attr_sgr(attr);
    sgr_ = attr;
}

void TerminalMirror::sync() {
    dirty_ = false;
    if (!open_) return;
    const TextScreen& t = text_screen();
    int rows = page_rows(t.cells, t.col, t.row);
    if (rows < t.row + 1) rows = t.row + 1;  // the cursor's own line
    grow_to(rows);

    int cols = term_cols_ < kTextCols ? term_cols_ : kTextCols;
    for (int r = 0; r < used_; ++r) {
        // Lines that went past the top of the terminal cannot be reached.
        if (used_ - 1 - r >= term_rows_) continue;
        for (int c = 0; c < cols; ++c) {
            const uint8_t* cell = t.cells[r][c];
            if (same_look(cell, shown_[r][c])) continue;
            // A short run of unchanged cells in the colours already set is
            // cheaper written again than jumped over.
            if (r == cur_row_ && cur_col_ >= 0 && c > cur_col_ && c - cur_col_ <= 4) {
                bool same_colours = true;
                for (int g = cur_col_; g < c; ++g)
                    if (t.cells[r][g][1] != sgr_) same_colours = false;
                if (same_colours) {
                    for (int g = cur_col_; g < c; ++g) {
                        put_glyph(t.cells[r][g][0]);
                        shown_[r][g][0] = t.cells[r][g][0];
                        shown_[r][g][1] = t.cells[r][g][1];
                    }
                    cur_col_ = c;
                }
            }
            move_to(c, r);
            set_attr(cell[1]);
            put_glyph(cell[0]);
            shown_[r][c][0] = cell[0];
            shown_[r][c][1] = cell[1];
            // Past the terminal's last column the cursor waits to wrap: say
            // where it goes next time.
            cur_col_ = c + 1 < term_cols_ ? c + 1 : -1;
        }
    }

    int row = t.row;
    if (used_ - 1 - row >= term_rows_) row = used_ - term_rows_;
    int col = t.col < term_cols_ ? t.col : term_cols_ - 1;
    move_to(col, row);
    synced_col_ = t.col;
    synced_row_ = t.row;

    int visible = (t.cursor_shape & 0x2000) ? 0 : 1;
    if (visible != (cursor_on_ < 0 ? 1 : cursor_on_)) out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_on_ = visible;
}

std::string TerminalMirror::leave_moves() const {
    std::string s;
    if (!open_ || used_ == 0) return s;
    int rows = page_rows(shown_, synced_col_, synced_row_);
    int target = rows < used_ ? rows : used_ - 1;
    if (target > cur_row_) csi(s, target - cur_row_, 'B');
    if (target < cur_row_) csi(s, cur_row_ - target, 'A');
    s += rows < used_ ? "\r" : "\r\n";
    return s;
}

void TerminalMirror::close_page() {
    set_attr(kPlainAttr);
    if (cursor_on_ == 0) {
        out_ += "\x1b[?25h";
        cursor_on_ = 1;
    }
    out_ += leave_moves();
    open_ = false;
    used_ = 0;
    cur_col_ = cur_row_ = 0;
}

void TerminalMirror::send() {
    if (!out_.empty()) {
        write_(out_);
        out_.clear();
    }
    prepare_emergency();
}

void TerminalMirror::prepare_emergency() {
    set_emergency_text(kReset + leave_moves());
}

void install_text_mirror() {
    if (tty::can_draw()) {
        set_text_mirror(std::make_unique<TerminalMirror>(
            [](std::string_view bytes) {
                if (std::fflush(stdout) != 0) report_stdout_error(errno);
                tty::write(bytes);
                if (int err = tty::write_error()) report_stdout_error(err);
            },
            0, 0));
    } else {
        emergency_slot = -1;
        set_text_mirror(make_plain_mirror(stdout));
    }
}

void text_mirror_emergency_restore() {
    int slot = emergency_slot;
    if (slot < 0) return;
    tty::write(std::string_view(emergency_text[slot].bytes, size_t(emergency_text[slot].len)));
}

}  // namespace pc
