// SPDX-License-Identifier: MIT
// The text screen written as plain lines (text_mirror_plain.h).

#include "platform/hosts/term/text_mirror_plain.h"

#include <cerrno>
#include <string>

#include "platform/devices/cp437.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// The page as plain lines. Text may be written anywhere on the page and
// overwritten, so a line is final only when it scrolls off the top or the
// page ends; it is written then. A program waiting for a key has its
// question on the lines so far: those above the cursor are written then.
class PlainMirror : public TextMirror {
  public:
    explicit PlainMirror(std::FILE* out) : out_(out) {}
    void page_begin() override {
        open_ = true;
        written_ = 0;
    }
    void page_end() override { write_page(); }
    void finish() override {
        write_page();
        flush();
    }
    void scrolling() override {
        if (!open_) return;
        if (written_ > 0) {
            --written_;  // row 0 is out already
        } else {
            write_row(0);
        }
    }
    void flush() override {
        if (std::fflush(out_) != 0) failed(errno);
    }
    void input_wait() override {
        if (open_) {
            for (int r = written_; r < text_screen().row; ++r) write_row(r);
            if (written_ < text_screen().row) written_ = text_screen().row;
        }
        flush();
    }

  private:
    void write_row(int row) {
        const TextScreen& t = text_screen();
        std::string line;
        for (int c = 0; c < kTextCols; ++c) line += cp437_to_utf8(t.cells[row][c][0]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) failed(errno);
    }
    void failed(int err) {
        if (out_ == stdout) report_stdout_error(err);
    }
    // The page ends once; a second mode set in a row has no page to end.
    void write_page() {
        if (!open_) return;
        open_ = false;
        const TextScreen& t = text_screen();
        int rows = page_rows(t.cells, t.col, t.row);
        for (int r = written_; r < rows; ++r) write_row(r);
        written_ = 0;
    }

    std::FILE* out_;
    bool open_ = true;  // the program starts on the text page it was given
    int written_ = 0;   // rows at the top of the page written already
};

}  // namespace

std::unique_ptr<TextMirror> make_plain_mirror(std::FILE* out) {
    return std::make_unique<PlainMirror>(out);
}

}  // namespace pc
