// SPDX-License-Identifier: MIT
#include "toolkit/sized_font.h"

#include <cstring>
#include <new>

#include "platform/pc.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

const char SFF_SIGNATURE[16] = "Sized Font File";
const char SFF_STANDARD_SET[84] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890.!?%^\"':,][()*&#$+-=;";
const char SFF_END_TEXT[26] = "-End of Sized Font File--";

namespace {

constexpr int kWorkBytes = 256;
constexpr int kSignatureRead = 16;  // 15 characters and the terminating zero
constexpr int kRestOfLineRead = 255;
constexpr int kHeaderBytes = 7;
constexpr int32_t kMaxGrid = 65535;

// A file read the way the DOS runtime reads one in text mode: CR LF comes
// out as a single LF, and a Ctrl-Z ends the data for good.
class TextReader {
  public:
    explicit TextReader(FILE* f) : f_(f) {}

    // The next byte, or -1 at the end of the data.
    int get() {
        if (ended_) return -1;
        int c = std::getc(f_);
        if (c == '\r') {
            int next = std::getc(f_);
            if (next == '\n') return '\n';
            if (next != EOF) std::ungetc(next, f_);
        }
        if (c == EOF || c == 26) {
            ended_ = true;
            return -1;
        }
        return c;
    }

    bool ended() const { return ended_; }

    // Like fgets: up to size - 1 bytes, through a line end, then a zero.
    // Leaves buf untouched and returns false when the data has ended.
    bool get_line(char* buf, int size) {
        int n = 0;
        while (n < size - 1) {
            int c = get();
            if (c < 0) break;
            buf[n++] = char(c);
            if (c == '\n') break;
        }
        if (n == 0) return false;
        buf[n] = 0;
        return true;
    }

    // Like fread: up to n bytes into buf; what is not there stays as it was.
    int get_block(char* buf, int n) {
        int got = 0;
        while (got < n) {
            int c = get();
            if (c < 0) break;
            buf[got++] = char(c);
        }
        return got;
    }

    void skip(int n) {
        while (n-- > 0 && get() >= 0) {
        }
    }

  private:
    FILE* f_;
    bool ended_ = false;
};

bool is_cell_code(uint8_t b) {
    return b == SFF_CELL_COLOR || b == SFF_CELL_SHADE_DARK || b == SFF_CELL_SHADE_GREY ||
           b == SFF_CELL_BLANK;
}

int16_t digit_pair(const char* p) {
    return int16_t((p[0] - '0') * 10 + (p[1] - '0'));
}

}  // namespace

int16_t sff_load_stream(FILE* file, SizedFont* font) {
    TextReader in(file);
    char work[kWorkBytes] = {};

    in.get_line(work, kSignatureRead);
    if (std::strcmp(work, SFF_SIGNATURE) != 0) {
        dos::printf("String: %s", work);
        return SFF_ERR_SIGNATURE;
    }
    in.get_line(work, kRestOfLineRead);
    in.get_block(work, kHeaderBytes);
    int16_t count = digit_pair(work);
    int16_t width = digit_pair(work + 2);
    int16_t height = digit_pair(work + 4);

    // The set always has room for the renderer's 83-position search, zeros
    // past its end, so a font with a short set never reads beyond it.
    int32_t set_bytes = (count > SFF_LOOKUP_LEN ? count : SFF_LOOKUP_LEN) + 1;
    int32_t cells = 0;
    if (count > 0 && width > 0 && height > 0) {
        int64_t total = int64_t(count) * width * height;
        cells = total > kMaxGrid ? kMaxGrid : int32_t(total);
    }
    char* set = new (std::nothrow) char[set_bytes]();
    uint8_t* grid = new (std::nothrow) uint8_t[cells > 0 ? cells : 1]();
    if (!set || !grid) {
        delete[] set;
        delete[] grid;
        return SFF_ERR_MEMORY;
    }

    font->char_count = count;
    font->char_width = width;
    font->char_height = height;
    font->pen_x = 0;
    font->pen_y = 0;
    font->color = 15;
    font->scale_x = 1;
    font->scale_y = 1;
    font->charset = set;
    font->glyphs = grid;
    font->glyph_bytes = uint16_t(cells);

    if (count > 0) in.get_block(set, count);
    in.skip(1);
    in.skip(2);

    // The file holds each glyph column by column; the grid keeps it row by
    // row. Once the data has ended every remaining cell reads as 0, so there
    // is nothing more to fetch (the grid is already cleared).
    int32_t glyph_cells = int32_t(width) * height;
    for (int32_t p = 0; p < count && !in.ended(); ++p) {
        for (int32_t x = 0; x < width && !in.ended(); ++x) {
            for (int32_t y = 0; y < height; ++y) {
                int c = in.get();
                if (c < 0) break;
                uint8_t b = uint8_t(c);
                if (!is_cell_code(b)) in.skip(SFF_CELL_SKIP);
                int64_t at = int64_t(p) * glyph_cells + int64_t(y) * width + x;
                if (at < cells) grid[at] = b;
            }
        }
        in.skip(2);  // the "//" separator
    }
    return 0;
}

int16_t sff_load(const char* path, SizedFont* font) {
    FILE* f = pc::open_data_file(path);
    if (!f) return SFF_ERR_OPEN;
    int16_t result = sff_load_stream(f, font);
    std::fclose(f);
    return result;
}

void sff_set_position(int16_t x, int16_t y, SizedFont* font) {
    font->pen_x = x;
    font->pen_y = y;
}

void sff_set_color(int color, SizedFont* font) {
    font->color = uint8_t(color);
}

void sff_set_scale(int16_t sx, int16_t sy, SizedFont* font) {
    font->scale_x = sx < 1 ? int16_t(1) : sx;
    font->scale_y = sy < 1 ? int16_t(1) : sy;
}

namespace {

// Glyph number (1-based) of a character, 0 for a blank. A character missing
// from the set repeats the glyph before it when its code is 83 or below.
int16_t glyph_for(uint8_t c, int16_t previous, const SizedFont* font) {
    if (c == ' ') return 0;
    if (font->charset) {
        for (int16_t p = 1; p <= SFF_LOOKUP_LEN; ++p)
            if (uint8_t(font->charset[p - 1]) == c) return p;
    }
    if (c > SFF_LOOKUP_LEN) return 0;
    return previous;
}

void draw_glyph(int16_t g, const SizedFont* font) {
    if (!font->glyphs) return;
    int16_t w = font->char_width, h = font->char_height;
    int16_t sx = font->scale_x, sy = font->scale_y;
    int64_t base = int64_t(g - 1) * w * h;
    for (int16_t y = 0; y < h; ++y) {
        for (int16_t x = 0; x < w; ++x) {
            int64_t at = base + int64_t(y) * w + x;
            if (at < 0 || at >= font->glyph_bytes) continue;
            uint8_t cell = font->glyphs[at];
            int colour;
            if (cell == SFF_CELL_COLOR)
                colour = font->color;
            else if (cell == SFF_CELL_SHADE_DARK || cell == SFF_CELL_SHADE_GREY)
                colour = cell;
            else
                continue;
            int16_t left = int16_t(font->pen_x + x * sx);
            int16_t top = int16_t(font->pen_y + y * sy);
            for (int16_t by = 0; by < sy; ++by)
                for (int16_t bx = 0; bx < sx; ++bx)
                    put_pixel(int16_t(left + bx), int16_t(top + by), colour);
        }
    }
}

}  // namespace

void sff_draw_text(const char* text, SizedFont* font) {
    int16_t g = 0;
    for (int i = 0; text[i]; ++i) {
        g = glyph_for(uint8_t(text[i]), g, font);
        if (i > 0 || g == 0) {
            font->pen_x = int16_t(font->pen_x + font->char_width * font->scale_x);
            if (font->pen_x > 319) {
                font->pen_x = 0;
                font->pen_y = int16_t(font->pen_y + (font->char_height + 2) * font->scale_y);
            }
        }
        if (g != 0) draw_glyph(g, font);
    }
}
