// SPDX-License-Identifier: MIT
#include "platform/devices/text_screen.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/devices/cp437.h"
#include "platform/devices/font8x8.h"
#include "platform/devices/vga.h"

namespace pc {

namespace {

// Shows nothing: the text screen before a host is attached.
class NoMirror : public TextMirror {};

// A screen with no adapter attached counts as text mode, since the pointer is tested before the
// mode.
bool graphics(const TextScreen& t) {
    return t.vga && t.vga->mode == 0x13;
}

// Takes the screen as a parameter because the constructor runs it on the object being built.
void clear_cells(TextScreen& t) {
    for (auto& row : t.cells)
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = 0x07;
        }
}

// One glyph in the 8 x 8 cell of the cursor: glyph pixels in index 7,
// the rest of the cell in index 0.
void draw_glyph(TextScreen& t, int col, int row, uint8_t ch, uint8_t colour) {
    uint8_t* vram = t.vga->vram;
    const uint8_t* g = glyph8x8(ch);
    for (int y = 0; y < 8; ++y) {
        uint8_t* line = vram + (row * 8 + y) * kScreenW + col * 8;
        for (int x = 0; x < 8; ++x) line[x] = (g[y] & (0x80 >> x)) ? colour : 0;
    }
}

// Moves the picture or the cells up by one text row, which is 8 pixel lines in graphics mode. The
// cursor is left to the caller.
void scroll_up(TextScreen& t) {
    if (graphics(t)) {
        uint8_t* vram = t.vga->vram;
        std::memmove(vram, vram + 8 * kScreenW, size_t(kVideoBytes - 8 * kScreenW));
        std::memset(vram + kVideoBytes - 8 * kScreenW, 0, size_t(8 * kScreenW));
        return;
    }
    // Told before the move, while the top row about to be lost is still in the cells.
    text_mirror().scrolling();
    std::memmove(t.cells[0], t.cells[1], sizeof t.cells - sizeof t.cells[0]);
    // The new bottom row takes the current attribute rather than 0x07, so a coloured background
    // carries on through scrolling.
    for (auto& cell : t.cells[kTextRows - 1]) {
        cell[0] = ' ';
        cell[1] = t.attr;
    }
}

// The column stays as it is; only a carriage return or a wrap sets it to 0. On the last row the
// text moves instead of the cursor.
void line_feed(TextScreen& t) {
    if (t.row == kTextRows - 1) {
        scroll_up(t);
    } else {
        ++t.row;
    }
}

}  // namespace

// Counts the rows in use from the top. The cursor's own row counts only when the cursor has left
// column 0: at row 5, column 0 gives 5 and column 3 gives 6. Rows below that are searched from the
// bottom up, and the lowest one with a non-blank cell raises the result.
int page_rows(const uint8_t (*cells)[kTextCols][2], int cursor_col, int cursor_row) {
    int rows = cursor_col > 0 ? cursor_row + 1 : cursor_row;
    for (int r = kTextRows - 1; r >= rows; --r)
        for (int c = 0; c < kTextCols; ++c)
            if (!cell_is_blank(cells[r][c])) {
                return r + 1;
            }
    return rows;
}

TextScreen::TextScreen() : mirror(std::make_unique<NoMirror>()) {
    clear_cells(*this);
}

// Null puts the silent mirror back, so text_mirror can dereference the pointer without a test.
void set_text_mirror(std::unique_ptr<TextMirror> mirror) {
    text_screen().mirror = mirror ? std::move(mirror) : std::make_unique<NoMirror>();
}
TextMirror& text_mirror() {
    return *text_screen().mirror;
}

void text_mode_begin() {
    TextScreen& t = text_screen();
    // The old page is ended before the cells are cleared, so the mirror can still read them.
    text_mirror().page_end();
    clear_cells(t);
    t.col = t.row = 0;
    t.attr = 0x07;
    t.cursor_shape = 0x0607;
    text_mirror().page_begin();
}

// Homes the cursor but leaves the cells, the attribute and the cursor shape as they were.
void graphics_mode_begin() {
    TextScreen& t = text_screen();
    text_mirror().page_end();
    t.col = t.row = 0;
    text_mirror().flush();
}

void text_teletype(uint8_t ch) {
    TextScreen& t = text_screen();
    bool on_graphics = graphics(t);
    // The mirror gets the character before the cell and cursor change, so the cursor still marks
    // where it will land.
    if (!on_graphics) text_mirror().teletype(ch);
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
            // Backspace moves only: it erases nothing and stops at column 0 instead of going up a
            // row.
            if (t.col > 0) --t.col;
            return;
        default:
            break;
    }
    if (on_graphics) {
        draw_glyph(t, t.col, t.row, ch, 7);
    } else {
        t.cells[t.row][t.col][0] = ch;
        t.cells[t.row][t.col][1] = t.attr;
    }
    // The wrap comes right after column 79 is written, which keeps t.col a valid index for the
    // next character. Filling the bottom right cell therefore scrolls at once.
    if (++t.col == kTextCols) {
        t.col = 0;
        line_feed(t);
    }
}

void text_write_char_attr(uint8_t ch, uint8_t attr, int count) {
    TextScreen& t = text_screen();
    // Working on copies keeps the cursor still. Codes such as 13 are stored as characters here,
    // and the run ends at the screen's end without scrolling: 100 characters from column 70 of row
    // 24 fill 10 cells.
    int col = t.col, row = t.row;
    for (int i = 0; i < count && row < kTextRows; ++i) {
        if (graphics(t)) {
            draw_glyph(t, col, row, ch, attr);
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
    if (!graphics(t)) text_mirror().flush();
}

// ------------------------------------------------------------ pc.h services

void console_out(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) text_teletype(uint8_t(bytes[i]));
    // One flush for the whole string, not one per character.
    if (!graphics(text_screen())) text_mirror().flush();
}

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
// Clips the caller's rectangle in place and returns false when nothing of it is on the screen:
// columns 85 to 90 become 85 to 79.
bool rect_ok(int& left, int& top, int& right, int& bottom) {
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right >= kTextCols) right = kTextCols - 1;
    if (bottom >= kTextRows) bottom = kTextRows - 1;
    return left <= right && top <= bottom;
}
}  // namespace

void text_cells_read(int left, int top, int right, int bottom, uint8_t* cells) {
    if (!rect_ok(left, top, right, bottom)) return;
    TextScreen& t = text_screen();
    // Two bytes a cell, counted after clipping: columns 70 to 90 are cut to 70 to 79, so each row
    // takes 20 bytes of the buffer.
    size_t width = size_t(right - left + 1) * 2;
    for (int r = top; r <= bottom; ++r, cells += width) std::memcpy(cells, t.cells[r][left], width);
}

void text_cells_write(int left, int top, int right, int bottom, const uint8_t* cells) {
    if (!rect_ok(left, top, right, bottom)) return;
    TextScreen& t = text_screen();
    size_t width = size_t(right - left + 1) * 2;
    for (int r = top; r <= bottom; ++r, cells += width) {
        std::memcpy(t.cells[r][left], cells, width);
        if (!graphics(t))
            for (int c = left; c <= right; ++c) text_mirror().cell_changed(c, r);
    }
    if (!graphics(t)) text_mirror().flush();
}

// ------------------------------------------------------------ files

bool text_screen_load(const std::string& path, std::string& error) {
    // Only a regular file of the exact size is a text screen: a device, a
    // pipe or a directory is refused before anything is read.
    constexpr size_t kSize = sizeof(TextScreen::cells) + 2;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || size_t(st.st_size) != kSize) {
        error = path + " is not a text screen (4002 bytes: 4000 of cells, column, row)";
        return false;
    }
    std::vector<uint8_t> data(kSize);
    FILE* f = std::fopen(path.c_str(), "rb");
    bool read = f && std::fread(data.data(), 1, kSize, f) == kSize;
    if (f) std::fclose(f);
    if (!read) {
        error = "cannot read " + path;
        return false;
    }
    int col = data[4000], row = data[4001];
    // The file counts the cursor from 1, the screen from 0. This is the last check before the
    // screen is touched, so a refused file leaves it unchanged.
    if (col < 1 || col > kTextCols || row < 1 || row > kTextRows) {
        error = path + ": cursor column 1..80 and row 1..25 expected";
        return false;
    }
    TextScreen& t = text_screen();
    // Only cells and cursor are replaced; the current attribute stays and the mirror is not told.
    std::memcpy(t.cells, data.data(), 4000);
    t.col = col - 1;
    t.row = row - 1;
    return true;
}

// Gives one line for each of the 25 rows, empty ones included, with trailing spaces cut.
// Attributes are left out.
std::string text_dump_txt() {
    const TextScreen& t = text_screen();
    std::string txt;
    for (int r = 0; r < kTextRows; ++r) {
        std::string line;
        for (int c = 0; c < kTextCols; ++c) line += cp437_to_utf8(t.cells[r][c][0]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        txt += line + "\n";
    }
    return txt;
}

// Writes the layout text_screen_load accepts: 4000 bytes of cells, then column and row counted
// from 1, so a cursor at home ends the data with 1, 1.
std::string text_dump_bin() {
    const TextScreen& t = text_screen();
    std::string bin(reinterpret_cast<const char*>(t.cells), sizeof t.cells);
    bin += char(t.col + 1);
    bin += char(t.row + 1);
    return bin;
}

void text_screen_finish() {
    text_mirror().flush();
    text_mirror().finish();
}

}  // namespace pc
