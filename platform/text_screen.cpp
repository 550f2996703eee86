/*
 * Keeps the text page in memory as cells of character and attribute plus a cursor, and carries the
 * program's output onto it. Teletype bytes become cells in text modes, or glyphs in video memory
 * in mode 0x13; the cell calls write at a given place instead. Writes to the page in text modes
 * are announced to one shared mirror, which by default prints plain lines to stdout. A mode change
 * must end the mirror's page before it resets cells or cursor, because the mirror reads both from
 * the shared page.
 */
#include "platform/text_screen.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/cp437.h"
#include "platform/font8x8.h"
#include "platform/machine.h"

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
        std::fflush(out_);
    }
    // Must run before the cells move, since row 0 is read from the page here. With three rows
    // written, the scroll leaves two of them at the top, so the count drops by one and nothing is
    // printed twice.
    void scrolling() override {
        if (!open_) return;
        if (written_ > 0) {
            --written_;  // row 0 is out already
        } else {
            write_row(0);
        }
    }
    void flush() override { std::fflush(out_); }
    void input_wait() override {
        if (open_) {
            // The cursor's own row is held back because it may still change. With written_ at 2
            // and the cursor on row 5, rows 2 to 4 go out and written_ becomes 5; a cursor above
            // written_ prints nothing.
            for (int r = written_; r < text_screen().row; ++r) write_row(r);
            if (written_ < text_screen().row) written_ = text_screen().row;
        }
        std::fflush(out_);
    }

  private:
    void write_row(int row) {
        const TextScreen& t = text_screen();
        std::string line;
        for (int c = 0; c < kTextCols; ++c) line += cp437_to_utf8(t.cells[row][c][0]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out_);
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

// Built on first use, so output has a mirror even if none was set. The reference lets
// set_text_mirror replace what the slot owns.
std::unique_ptr<TextMirror>& mirror_slot() {
    static std::unique_ptr<TextMirror> slot = std::make_unique<PlainMirror>(stdout);
    return slot;
}

void clear_cells(TextScreen& t) {
    for (auto& row : t.cells)
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = 0x07;
        }
}

// One glyph in the 8 x 8 cell of the cursor: glyph pixels in index 7,
// the rest of the cell in index 0.
void draw_glyph(int col, int row, uint8_t ch, uint8_t colour) {
    uint8_t* vram = machine().vram;
    const uint8_t* g = glyph8x8(ch);
    for (int y = 0; y < 8; ++y) {
        // Bit 7 of a glyph row is its leftmost pixel. Column 2, row 1 starts at pixel x 16, y 8.
        uint8_t* line = vram + (row * 8 + y) * kScreenW + col * 8;
        for (int x = 0; x < 8; ++x) line[x] = (g[y] & (0x80 >> x)) ? colour : 0;
    }
}

void scroll_up(TextScreen& t) {
    if (machine().mode == 0x13) {
        uint8_t* vram = machine().vram;
        // One text row is eight pixel rows. The source and target overlap, hence memmove; the
        // freed strip is cleared to index 0.
        std::memmove(vram, vram + 8 * kScreenW, size_t(kVideoBytes - 8 * kScreenW));
        std::memset(vram + kVideoBytes - 8 * kScreenW, 0, size_t(8 * kScreenW));
        return;
    }
    // Told first, because the move below overwrites row 0 and a mirror may still have to print it.
    text_mirror().scrolling();
    std::memmove(t.cells[0], t.cells[1], sizeof t.cells - sizeof t.cells[0]);
    for (auto& cell : t.cells[kTextRows - 1]) {
        cell[0] = ' ';
        cell[1] = t.attr;
    }
}

// Leaves the column alone. On the bottom row the cursor stays put and the page moves up under it.
void line_feed(TextScreen& t) {
    if (t.row == kTextRows - 1) {
        scroll_up(t);
    } else {
        ++t.row;
    }
}

}  // namespace

// Counts the rows worth printing. The cursor's row counts once something precedes the cursor on
// it, and any non-blank cell further down extends the count. With blank rows from row 5 down, a
// cursor on row 5 gives 5 at column 0 and 6 at column 3; a character on row 20 makes it 21.
int page_rows(const uint8_t (*cells)[kTextCols][2], int cursor_col, int cursor_row) {
    int rows = cursor_col > 0 ? cursor_row + 1 : cursor_row;
    for (int r = kTextRows - 1; r >= rows; --r)
        for (int c = 0; c < kTextCols; ++c)
            if (!cell_is_blank(cells[r][c])) {
                return r + 1;
            }
    return rows;
}

std::unique_ptr<TextMirror> make_plain_mirror(std::FILE* out) {
    return std::make_unique<PlainMirror>(out);
}

TextScreen& text_screen() {
    static TextScreen t = [] {
        TextScreen s;
        clear_cells(s);
        return s;
    }();
    return t;
}

// The old mirror is destroyed here without finish() being called, and references from
// text_mirror() to it go stale. The new one must not be null, as text_mirror() dereferences the
// slot.
void set_text_mirror(std::unique_ptr<TextMirror> mirror) {
    mirror_slot() = std::move(mirror);
}
TextMirror& text_mirror() {
    return *mirror_slot();
}

void text_mode_begin() {
    TextScreen& t = text_screen();
    text_mirror().page_end();
    clear_cells(t);
    t.col = t.row = 0;
    t.attr = 0x07;
    t.cursor_shape = 0x0607;
    text_mirror().page_begin();
}

void graphics_mode_begin() {
    TextScreen& t = text_screen();
    // The cursor still has to be in place here, since page_rows() uses it to decide how much to
    // print. The cells themselves are kept.
    text_mirror().page_end();
    t.col = t.row = 0;
    text_mirror().flush();
}

void text_teletype(uint8_t ch) {
    TextScreen& t = text_screen();
    bool graphics = machine().mode == 0x13;
    if (!graphics) text_mirror().teletype(ch);
    switch (ch) {
        case '\r':
            t.col = 0;
            return;
        case '\n':
            line_feed(t);
            return;
        case 7:
            return;  // bell: the speaker is not sounded for text
        case 8:
            // Backspace only moves: it erases nothing and stops at column 0 instead of climbing to
            // the row above.
            if (t.col > 0) --t.col;
            return;
        default:
            break;
    }
    if (graphics) {
        draw_glyph(t.col, t.row, ch, 7);
    } else {
        t.cells[t.row][t.col][0] = ch;
        t.cells[t.row][t.col][1] = t.attr;
    }
    // The wrap comes right after the last column is filled, not with the next character, so
    // filling the bottom right cell scrolls the page at once.
    if (++t.col == kTextCols) {
        t.col = 0;
        line_feed(t);
    }
}

// Repeats a character from the cursor without moving it or scrolling, and control codes are stored
// like other characters. From column 78 of the last row a count of 5 fills two cells, then stops
// at the page's end. In mode 0x13 the attribute serves as the pixel colour.
void text_write_char_attr(uint8_t ch, uint8_t attr, int count) {
    TextScreen& t = text_screen();
    int col = t.col, row = t.row;
    for (int i = 0; i < count && row < kTextRows; ++i) {
        if (machine().mode == 0x13) {
            draw_glyph(col, row, ch, attr);
        } else {
            t.cells[row][col][0] = ch;
            t.cells[row][col][1] = attr;
            text_mirror().cell_changed(col, row);
        }
        if (++col == kTextCols) {
            col = 0;
            ++row;
        }
    }
    if (machine().mode != 0x13) text_mirror().flush();
}

// ------------------------------------------------------------ pc.h services

void console_out(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) text_teletype(uint8_t(bytes[i]));
    if (machine().mode != 0x13) text_mirror().flush();
}

// Applies to later teletype output and to rows blanked by scrolling; cells already written keep
// theirs.
void console_attr(uint8_t attr) {
    text_screen().attr = attr;
}
uint8_t console_attr() {
    return text_screen().attr;
}

void console_set_cursor(int col, int row) {
    TextScreen& t = text_screen();
    // The BIOS keeps whatever it is given in its byte registers; positions
    // off the screen are held at its edges so later writes stay on it.
    t.col = col < 0 ? 0 : (col >= kTextCols ? kTextCols - 1 : col);
    t.row = row < 0 ? 0 : (row >= kTextRows ? kTextRows - 1 : row);
    text_mirror().cursor_moved();
}

void console_get_cursor(int& col, int& row) {
    col = text_screen().col;
    row = text_screen().row;
}

namespace {
// Clips the caller's variables in place and returns false if nothing is left. Columns 70 to 90
// become 70 to 79.
bool rect_ok(int& left, int& top, int& right, int& bottom) {
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right >= kTextCols) right = kTextCols - 1;
    if (bottom >= kTextRows) bottom = kTextRows - 1;
    return left <= right && top <= bottom;
}
}  // namespace

// Rows are packed one after another at two bytes a cell: columns 10 to 19 of rows 2 to 4 take 60
// bytes. An empty rectangle leaves the buffer untouched.
void text_cells_read(int left, int top, int right, int bottom, uint8_t* cells) {
    if (!rect_ok(left, top, right, bottom)) return;
    TextScreen& t = text_screen();
    size_t width = size_t(right - left + 1) * 2;
    for (int r = top; r <= bottom; ++r, cells += width) std::memcpy(cells, t.cells[r][left], width);
}

void text_cells_write(int left, int top, int right, int bottom, const uint8_t* cells) {
    if (!rect_ok(left, top, right, bottom)) return;
    TextScreen& t = text_screen();
    size_t width = size_t(right - left + 1) * 2;
    for (int r = top; r <= bottom; ++r, cells += width) {
        std::memcpy(t.cells[r][left], cells, width);
        if (machine().mode != 0x13)
            for (int c = left; c <= right; ++c) text_mirror().cell_changed(c, r);
    }
    if (machine().mode != 0x13) text_mirror().flush();
}

// ------------------------------------------------------------ files

bool text_screen_load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() != 4002) {
        error = path + " is not a text screen (4002 bytes: 4000 of cells, column, row)";
        return false;
    }
    int col = uint8_t(data[4000]), row = uint8_t(data[4001]);
    if (col < 1 || col > kTextCols || row < 1 || row > kTextRows) {
        error = path + ": cursor column 1..80 and row 1..25 expected";
        return false;
    }
    TextScreen& t = text_screen();
    std::memcpy(t.cells, data.data(), 4000);
    // The file counts the cursor from 1, the page from 0.
    t.col = col - 1;
    t.row = row - 1;
    return true;
}

void write_text_dump(const std::string& dir) {
    TextScreen& t = text_screen();
    std::string txt;
    for (int r = 0; r < kTextRows; ++r) {
        std::string line;
        for (int c = 0; c < kTextCols; ++c) line += cp437_to_utf8(t.cells[r][c][0]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        txt += line + "\n";
    }
    if (FILE* f = std::fopen((dir + "/text.txt").c_str(), "wb")) {
        std::fwrite(txt.data(), 1, txt.size(), f);
        std::fclose(f);
    }
    // The same layout text_screen_load() reads, cursor counted from 1, so a dump can be loaded
    // again. The directory must exist already, as fopen does not create it.
    if (FILE* f = std::fopen((dir + "/text.bin").c_str(), "wb")) {
        std::fwrite(t.cells, 1, 4000, f);
        uint8_t cursor[2] = {uint8_t(t.col + 1), uint8_t(t.row + 1)};
        std::fwrite(cursor, 1, 2, f);
        std::fclose(f);
    }
}

void text_screen_finish() {
    text_mirror().flush();
    text_mirror().finish();
}

}  // namespace pc
