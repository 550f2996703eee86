#include "platform/hosts/term_kinds.h"

#include "platform/devices/cp437.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/term_picture.h"
#include "platform/output/frame.h"

namespace pc {

namespace {

int luma(uint32_t c) {
    return (30 * int(c >> 16) + 59 * int((c >> 8) & 0xFF) + 11 * int(c & 0xFF)) / 100;
}

int distance(uint32_t a, uint32_t b) {
    int dr = int(a >> 16) - int(b >> 16), dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF),
        db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

// ------------------------------------------------------------ the blocks

std::string block_glyph(int gw, int gh, unsigned pattern) {
    std::string s;
    unsigned full = (1u << (gw * gh)) - 1;
    pattern &= full;
    if (pattern == 0) return s;
    if (pattern == full) {
        append_utf8(s, 0x2588);
        return s;
    }
    if (gw == 1 && gh == 2) {
        append_utf8(s, pattern == 1 ? 0x2580 : 0x2584);
    } else if (gw == 2 && gh == 2) {
        // Bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
        static constexpr char32_t kQuadrants[16] = {
            ' ',    0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
            0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588,
        };
        append_utf8(s, kQuadrants[pattern]);
    } else if (gw == 2 && gh == 3) {
        // U+1FB00.. holds the sextants in the order of their bits (1 upper
        // left .. 32 lower right) but for the two that are the left and
        // right half blocks.
        if (pattern == 21)
            append_utf8(s, 0x258C);
        else if (pattern == 42)
            append_utf8(s, 0x2590);
        else
            append_utf8(s, char32_t(0x1FB00 + pattern - 1 - (pattern > 21) - (pattern > 42)));
    }
    return s;
}

void pick_two_colours(const uint32_t* colours, int n, uint32_t& a, uint32_t& b, unsigned& pattern) {
    uint32_t distinct[8] = {};
    int nd = 0;
    for (int i = 0; i < n; ++i) {
        bool seen = false;
        for (int k = 0; k < nd; ++k) seen |= distinct[k] == colours[i];
        if (!seen) distinct[nd++] = colours[i];
    }
    a = distinct[0];
    b = nd > 1 ? distinct[1] : distinct[0];
    // A clearly darker colour is the ground the others stand on: it is kept,
    // so the shapes on it (a cross's arms, a spark) keep their outline, and
    // the other colour is the one that shows the rest best.
    int darkest = 0;
    for (int k = 1; k < nd; ++k)
        if (luma(distinct[k]) < luma(distinct[darkest])) darkest = k;
    bool ground = nd > 2;
    for (int k = 0; k < nd && ground; ++k)
        if (k != darkest && luma(distinct[k]) < luma(distinct[darkest]) + 40) ground = false;
    if (ground) {
        b = distinct[darkest];
        long best = -1;
        for (int k = 0; k < nd; ++k) {
            if (k == darkest) continue;
            long cost = 0;
            for (int p = 0; p < n; ++p)
                if (colours[p] != b)
                    cost += long(64 + luma(colours[p])) * distance(colours[p], distinct[k]);
            if (best < 0 || cost < best) {
                best = cost;
                a = distinct[k];
            }
        }
        pattern = 0;
        for (int p = 0; p < n; ++p)
            if (colours[p] != b) pattern |= 1u << p;
        return;
    }
    if (nd > 2) {
        // Each pixel's share: its error weighs more the brighter it is.
        int weight[8];
        for (int i = 0; i < n; ++i) weight[i] = 64 + luma(colours[i]);
        long best = -1;
        for (int i = 0; i < nd; ++i) {
            for (int j = i + 1; j < nd; ++j) {
                long cost = 0;
                for (int p = 0; p < n; ++p)
                    cost += long(weight[p]) * std::min(distance(colours[p], distinct[i]),
                                                       distance(colours[p], distinct[j]));
                if (best < 0 || cost < best) {
                    best = cost;
                    a = distinct[i];
                    b = distinct[j];
                }
            }
        }
    }
    pattern = 0;
    for (int p = 0; p < n; ++p)
        if (distance(colours[p], a) <= distance(colours[p], b) && (a != b)) pattern |= 1u << p;
    if (a == b) pattern = (1u << n) - 1;
}

namespace {

using Colour = TermColour;
constexpr Colour kUnknown = CellPen::kUnknown;

// Today's half blocks, as they were.
class HalfBlocks : public TermKind {
  public:
    explicit HalfBlocks(bool truecolor) : truecolor_(truecolor) {}
    PictureKind kind() const override { return PictureKind::Halfblocks; }
    void resize(const TermGeometry& g) override { picture_.resize(g.cols, g.rows); }
    void invalidate() override { picture_.invalidate(); }
    void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) override {
        picture_.encode(vram, dac, truecolor_, out);
    }

  private:
    bool truecolor_;
    TermPicture picture_;
};

// GW x GH pixels a cell in two colours: quadrants and sextants.
class Blocks : public TermKind {
  public:
    Blocks(int gw, int gh, bool truecolor) : gw_(gw), gh_(gh), truecolor_(truecolor) {}
    PictureKind kind() const override {
        return gh_ == 3 ? PictureKind::Sextants : PictureKind::Quadrants;
    }

    void resize(const TermGeometry& g) override {
        layout_ = fit_picture(g.cols, g.rows);
        int w = layout_.width * gw_, h = layout_.height * gh_;
        auto spans = [](int n, int src, std::vector<int>& begin, std::vector<int>& end) {
            begin.resize(size_t(n));
            end.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                begin[size_t(i)] = std::min(i * src / n, src - 1);
                end[size_t(i)] = std::max(begin[size_t(i)] + 1, (i + 1) * src / n);
            }
        };
        spans(w, 320, x_begin_, x_end_);
        spans(h, 200, y_begin_, y_end_);
        invalidate();
    }

    void invalidate() override {
        shown_.assign(size_t(layout_.width) * size_t(layout_.height) * 3, kUnknown);
        full_ = true;
    }

    void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) override {
        if (layout_.width <= 0) return;
        uint32_t rgb[256];
        palette_rgb(dac, rgb);
        int bright[256];
        for (int i = 0; i < 256; ++i) bright[i] = luma(rgb[i]);
        if (full_) {
            out += "\x1b[0m\x1b[2J";
            pen_.fg = pen_.bg = kUnknown;
            pen_.col = pen_.row = -1;
            full_ = false;
        }
        // Each pixel of the grid shows the brightest pixel of the frame's
        // area it covers, so single sparks and stars stay.
        auto sample = [&](int gx, int gy) {
            int x0 = x_begin_[size_t(gx)], x1 = x_end_[size_t(gx)];
            int y0 = y_begin_[size_t(gy)], y1 = y_end_[size_t(gy)];
            uint8_t best = vram[y0 * 320 + x0];
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = vram + y * 320;
                for (int x = x0; x < x1; ++x)
                    if (bright[row[x]] > bright[best]) best = row[x];
            }
            return rgb[best];
        };
        const int n = gw_ * gh_;
        const unsigned full_mask = (1u << n) - 1;
        for (int cy = 0; cy < layout_.height; ++cy) {
            for (int cx = 0; cx < layout_.width; ++cx) {
                uint32_t px[6];
                for (int y = 0; y < gh_; ++y)
                    for (int x = 0; x < gw_; ++x)
                        px[y * gw_ + x] = sample(cx * gw_ + x, cy * gh_ + y);
                uint32_t a, b;
                unsigned pattern;
                pick_two_colours(px, n, a, b, pattern);
                Colour ca = term_colour(a), cb = term_colour(b);
                if (ca == cb) pattern = full_mask;
                // What the cell shows, the same however it is written: the
                // colour of its first pixel's set, the other, the pattern
                // from the first pixel's side.
                if (!(pattern & 1)) {
                    std::swap(ca, cb);
                    pattern = ~pattern & full_mask;
                }
                Colour* shown = &shown_[(size_t(cy) * size_t(layout_.width) + size_t(cx)) * 3];
                if (pattern == full_mask) cb = ca;
                if (shown[0] == ca && shown[1] == cb && shown[2] == pattern) continue;
                shown[0] = ca;
                shown[1] = cb;
                shown[2] = pattern;
                pen_.move_to(layout_.left + cx, layout_.top + cy, out);
                if (pattern == full_mask) {
                    if (pen_.bg == ca) {
                        out += ' ';
                    } else if (pen_.fg == ca) {
                        out += block_glyph(gw_, gh_, full_mask);
                    } else {
                        pen_.set_colours(pen_.fg, ca, out);
                        out += ' ';
                    }
                } else {
                    // The pattern in ca on cb, or its inverse with the
                    // colours exchanged: the one needing fewer changes.
                    int as_is = (pen_.fg != ca) + (pen_.bg != cb);
                    int swapped = (pen_.fg != cb) + (pen_.bg != ca);
                    if (swapped < as_is) {
                        pen_.set_colours(cb, ca, out);
                        out += block_glyph(gw_, gh_, ~pattern & full_mask);
                    } else {
                        pen_.set_colours(ca, cb, out);
                        out += block_glyph(gw_, gh_, pattern);
                    }
                }
                if (++pen_.col >= layout_.cols) pen_.col = pen_.row = -1;
            }
        }
    }

  private:
    Colour term_colour(uint32_t c) const {
        if (truecolor_) return c;
        return 0x1000000 | nearest_xterm256(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }

    int gw_, gh_;
    bool truecolor_;
    TermLayout layout_;
    std::vector<int> x_begin_, x_end_, y_begin_, y_end_;
    std::vector<Colour> shown_;  // three per cell: colour, other colour, pattern
    bool full_ = true;
    CellPen pen_;
};

// Where a whole-scale picture of w x h pixels sits in a terminal area of
// area_rows rows: its upper left cell.
void centre_cells(const TermGeometry& g, int w, int h, int area_rows, int& left, int& top) {
    left = std::max(0, (g.cols * g.cell_w - w) / 2 / g.cell_w);
    top = std::max(0, (area_rows * g.cell_h - h) / 2 / g.cell_h);
}

TermGeometry with_cell_size(TermGeometry g) {
    // A common cell when the terminal did not say.
    if (g.cell_w <= 0 || g.cell_h <= 0) {
        g.cell_w = 10;
        g.cell_h = 20;
    }
    return g;
}

// Sixel graphics. The image is drawn from the upper left corner of the cell
// the cursor is in; the screen keeps what is drawn until it is drawn over.
// So the picture is cut into strips one cell row tall, and a frame sends the
// strips (runs of them) whose pixels changed, each run an image of its own
// placed at its cell row. Pixels are drawn transparent-background (P2 = 1),
// so bands reaching below a strip leave the screen as it is.
class Sixel : public TermKind {
  public:
    PictureKind kind() const override { return PictureKind::Sixel; }

    void resize(const TermGeometry& given) override {
        g_ = with_cell_size(given);
        scale_ = std::max(1, sixel_scale(g_));
        // Never into the last row: the image would scroll the screen.
        int area_rows = std::max(1, g_.rows - 1);
        width_ = std::min(320 * scale_, g_.cols * g_.cell_w);
        height_ = std::min(240 * scale_, std::max(6, (area_rows * g_.cell_h - 6) / 6 * 6));
        centre_cells(g_, width_, height_, area_rows, left_, top_);
        src_row_.resize(size_t(height_));
        // Each row of the 320 x 240 picture (one frame row in five twice)
        // scale_ times.
        for (int r = 0; r < height_; ++r) src_row_[size_t(r)] = r / scale_ * 200 / 240;
        invalidate();
    }

    void invalidate() override { full_ = true; }

    std::string removal() const override { return mode_saved_ ? "\x1b[?80r" : ""; }
    void remove(std::string& out) override {
        out += removal();
        mode_saved_ = false;
    }

    void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) override {
        uint32_t rgb[256];
        palette_rgb(dac, rgb);
        bool row_changed[200];
        if (full_) {
            std::fill(row_changed, row_changed + 200, true);
        } else {
            bool colour_changed[256];
            bool any_colour = false;
            for (int i = 0; i < 256; ++i) {
                colour_changed[i] = rgb[i] != last_rgb_[i];
                any_colour |= colour_changed[i];
            }
            for (int y = 0; y < 200; ++y) {
                const uint8_t* row = vram + y * 320;
                bool changed = std::memcmp(row, last_vram_ + y * 320, 320) != 0;
                for (int x = 0; x < 320 && any_colour && !changed; ++x)
                    changed = colour_changed[row[x]];
                row_changed[y] = changed;
            }
        }
        if (full_) {
            out += "\x1b[0m\x1b[2J";
            // Images at the cursor, not at the screen's corner (the mode
            // saved, for remove() to restore).
            if (!mode_saved_) out += "\x1b[?80s";
            mode_saved_ = true;
            out += "\x1b[?80l";
            full_ = false;
        }
        std::memcpy(last_vram_, vram, sizeof last_vram_);
        std::memcpy(last_rgb_, rgb, sizeof last_rgb_);
        int strips = (height_ + g_.cell_h - 1) / g_.cell_h;
        auto strip_changed = [&](int k) {
            int r1 = std::min(height_, (k + 1) * g_.cell_h);
            for (int r = k * g_.cell_h; r < r1; ++r)
                if (row_changed[src_row_[size_t(r)]]) return true;
            return false;
        };
        for (int k = 0; k < strips;) {
            if (!strip_changed(k)) {
                ++k;
                continue;
            }
            int end = k + 1;
            while (end < strips && strip_changed(end)) ++end;
            image(vram, rgb, k * g_.cell_h, std::min(height_, end * g_.cell_h), k, out);
            k = end;
        }
    }

  private:
    // Image rows r0..r1-1 as one sixel image at cell row `strip`.
    void image(const uint8_t* vram, const uint32_t* rgb, int r0, int r1, int strip,
               std::string& out) {
        out += "\x1b[";
        append_int(out, top_ + strip + 1);
        out += ';';
        append_int(out, left_ + 1);
        out += "H\x1bP0;1;0q\"1;1;";
        append_int(out, width_);
        out += ';';
        append_int(out, r1 - r0);
        const int src_w = (width_ + scale_ - 1) / scale_;
        // The colours the image uses, each defined once in it (terminals
        // keep registers per image or share them; defining them in every
        // image is right for both).
        bool used[256] = {};
        for (int r = r0; r < r1; ++r) {
            const uint8_t* row = vram + src_row_[size_t(r)] * 320;
            for (int x = 0; x < src_w; ++x) used[row[x]] = true;
        }
        for (int c = 0; c < 256; ++c) {
            if (!used[c]) continue;
            out += '#';
            append_int(out, c);
            out += ";2;";
            for (int shift : {16, 8, 0}) {
                append_int(out, (int((rgb[c] >> shift) & 0xFF) * 100 + 127) / 255);
                if (shift) out += ';';
            }
        }
        for (int b = r0; b < r1; b += 6) {
            if (b > r0) out += '-';
            // The band's six rows as sixel bits per source column.
            int rows = std::min(6, r1 - b);
            uint8_t in_band[256] = {};
            int band_colours[256];
            int nb = 0;
            for (int k = 0; k < rows; ++k) {
                const uint8_t* row = vram + src_row_[size_t(b + k)] * 320;
                for (int x = 0; x < src_w; ++x) {
                    uint8_t c = row[x];
                    if (!in_band[c]) {
                        in_band[c] = 1;
                        band_colours[nb++] = c;
                        std::memset(bits_[c], 0, size_t(src_w));
                    }
                    bits_[c][x] |= uint8_t(1 << k);
                }
            }
            for (int i = 0; i < nb; ++i) {
                int c = band_colours[i];
                if (i) out += '$';
                out += '#';
                append_int(out, c);
                // Runs of the same sixel, each source column scale_ wide
                // (the last one cut at the image's edge); no trailing blanks.
                int x = 0;
                while (x < src_w) {
                    uint8_t v = bits_[c][x];
                    int e = x + 1;
                    while (e < src_w && bits_[c][e] == v) ++e;
                    if (v == 0 && e == src_w) break;
                    int count = std::min(e * scale_, width_) - x * scale_;
                    char ch = char(63 + v);
                    if (count > 3) {
                        out += '!';
                        append_int(out, count);
                        out += ch;
                    } else {
                        out.append(size_t(count), ch);
                    }
                    x = e;
                }
            }
        }
        out += "\x1b\\";
    }

    TermGeometry g_;
    int scale_ = 1, width_ = 320, height_ = 240, left_ = 0, top_ = 0;
    std::vector<int> src_row_;
    bool full_ = true, mode_saved_ = false;
    uint8_t last_vram_[64000] = {};
    uint32_t last_rgb_[256] = {};
    uint8_t bits_[256][320];
};

constexpr int kKittyImageId = 1313;

void append_base64(std::string& out, const uint8_t* data, size_t n) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 2 < n; i += 3) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < n) {
        uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < n ? uint32_t(data[i + 1]) << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// The kitty graphics protocol. The frame goes as an image of 320 x 240
// (its rows spread to 4:3 as on a square-pixel screen, one in five twice) for
// the terminal to scale, nearest pixel, over a cell area: where the cell size
// is known, an area that is exactly N times the image, N whole, the image
// padded with transparent pixels on the right and below to make it so; the
// terminal then shows every pixel of the frame as an N x N square (or N x 2N).
// Where the cell size is unknown, 320 x 200 over the 4:3 cell area of cells
// taken as twice as tall as wide. Each frame replaces the image of the same
// id and its one placement.
class Kitty : public TermKind {
  public:
    PictureKind kind() const override { return PictureKind::Kitty; }

    void resize(const TermGeometry& g) override {
        scale_ = 0;
        bool known = g.cell_w > 0 && g.cell_h > 0;
        for (int n = known ? kitty_scale(g) : 0; n >= 1; --n) {
            // The fewest cells holding 320n x 240n pixels that are a whole
            // number of image pixels at scale n.
            int c = (320 * n + g.cell_w - 1) / g.cell_w, r = (240 * n + g.cell_h - 1) / g.cell_h;
            while ((c * g.cell_w) % n) ++c;
            while ((r * g.cell_h) % n) ++r;
            if (c > g.cols || r > g.rows) continue;
            scale_ = n;
            cells_w_ = c;
            cells_h_ = r;
            width_ = c * g.cell_w / n;
            height_ = r * g.cell_h / n;
            picture_rows_ = 240;
            break;
        }
        if (scale_ == 0) {
            double aspect = known ? double(g.cell_h) / g.cell_w : 2.0;
            int h = std::max(1, std::min(g.rows, int(g.cols * 3.0 / (4.0 * aspect))));
            int w = std::max(1, std::min(g.cols, int(h * aspect * 4.0 / 3.0 + 0.5)));
            cells_w_ = w;
            cells_h_ = h;
            width_ = 320;
            height_ = 200;
            picture_rows_ = 200;
        }
        left_ = (g.cols - cells_w_) / 2;
        top_ = (g.rows - cells_h_) / 2;
        invalidate();
    }

    void invalidate() override { full_ = true; }

    void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) override {
        uint32_t rgb[256];
        palette_rgb(dac, rgb);
        if (!full_ && std::memcmp(vram, last_vram_, sizeof last_vram_) == 0 &&
            std::memcmp(rgb, last_rgb_, sizeof last_rgb_) == 0)
            return;
        std::memcpy(last_vram_, vram, sizeof last_vram_);
        std::memcpy(last_rgb_, rgb, sizeof last_rgb_);
        if (full_) {
            out += "\x1b[0m\x1b[2J";
            full_ = false;
        }
        // RGB, or RGBA where there is padding to leave transparent.
        const bool alpha = width_ > 320 || height_ > picture_rows_;
        const size_t bpp = alpha ? 4 : 3;
        const size_t stride = size_t(width_) * bpp;
        pixels_.assign(stride * size_t(height_), 0);
        for (int r = 0; r < picture_rows_; ++r) {
            uint8_t* dst = pixels_.data() + size_t(r) * stride;
            const uint8_t* row = vram + (picture_rows_ == 240 ? r * 200 / 240 : r) * 320;
            for (int x = 0; x < 320; ++x) {
                uint32_t c = rgb[row[x]];
                *dst++ = uint8_t(c >> 16);
                *dst++ = uint8_t(c >> 8);
                *dst++ = uint8_t(c);
                if (alpha) *dst++ = 255;
            }
        }
        uLongf packed_len = compressBound(uLong(pixels_.size()));
        packed_.resize(packed_len);
        if (compress2(packed_.data(), &packed_len, pixels_.data(), uLong(pixels_.size()),
                      Z_BEST_SPEED) != Z_OK)
            return;
        b64_.clear();
        append_base64(b64_, packed_.data(), packed_len);
        out += "\x1b[";
        append_int(out, top_ + 1);
        out += ';';
        append_int(out, left_ + 1);
        out += 'H';
        // The data in chunks of at most 4096 bytes, the keys with the first.
        constexpr size_t kChunk = 4096;
        for (size_t at = 0; at < b64_.size() || at == 0; at += kChunk) {
            bool last = at + kChunk >= b64_.size();
            out += "\x1b_G";
            if (at == 0) {
                out += alpha ? "a=T,f=32" : "a=T,f=24";
                out += ",o=z,q=2,C=1,s=";
                append_int(out, width_);
                out += ",v=";
                append_int(out, height_);
                out += ",i=";
                append_int(out, kKittyImageId);
                out += ",p=1,c=";
                append_int(out, cells_w_);
                out += ",r=";
                append_int(out, cells_h_);
                out += ',';
            }
            out += last ? "m=0;" : "m=1;";
            out.append(b64_, at, std::min(kChunk, b64_.size() - at));
            out += "\x1b\\";
            if (b64_.empty()) break;
        }
    }

    std::string removal() const override {
        std::string out = "\x1b_Ga=d,d=I,q=2,i=";
        append_int(out, kKittyImageId);
        return out + "\x1b\\";
    }

  private:
    int scale_ = 0, width_ = 320, height_ = 200, left_ = 0, top_ = 0;
    int cells_w_ = 0, cells_h_ = 0, picture_rows_ = 200;
    bool full_ = true;
    uint8_t last_vram_[64000] = {};
    uint32_t last_rgb_[256] = {};
    std::vector<uint8_t> pixels_, packed_;
    std::string b64_;
};

}  // namespace

int sixel_scale(const TermGeometry& g) {
    if (g.cell_w <= 0 || g.cell_h <= 0) return 0;
    int w = g.cols * g.cell_w, h = (g.rows - 1) * g.cell_h - 6;
    int n = std::min(w / 320, h / 240);
    return std::max(0, n);
}

int kitty_scale(const TermGeometry& g) {
    if (g.cell_w <= 0 || g.cell_h <= 0) return 0;
    int n = std::min(g.cols * g.cell_w / 320, g.rows * g.cell_h / 240);
    return std::max(0, n);
}

std::unique_ptr<TermKind> make_term_kind(PictureKind kind, bool truecolor) {
    switch (kind) {
        case PictureKind::Kitty:
            return std::make_unique<Kitty>();
        case PictureKind::Sixel:
            return std::make_unique<Sixel>();
        case PictureKind::Sextants:
            return std::make_unique<Blocks>(2, 3, truecolor);
        case PictureKind::Quadrants:
        case PictureKind::Auto:
            return std::make_unique<Blocks>(2, 2, truecolor);
        case PictureKind::Halfblocks:
            break;
    }
    return std::make_unique<HalfBlocks>(truecolor);
}

// ------------------------------------------------------------ the output

bool TermOutput::flush() {
    while (at_ < kept_.size()) {
        // Non-blocking for this write only: the descriptor is shared with
        // the shell, which must get it back as it was.
        int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        ssize_t n = write(fd_, kept_.data() + at_, kept_.size() - at_);
        int err = errno;
        if (flags >= 0) fcntl(fd_, F_SETFL, flags);
        if (n > 0) {
            at_ += size_t(n);
        } else if (n < 0 && err == EINTR) {
            continue;
        } else if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
            return false;
        } else {
            at_ = kept_.size();  // the terminal is gone
        }
    }
    kept_.clear();
    at_ = 0;
    return true;
}

void TermOutput::send(const std::string& bytes) {
    if (at_ > 0 && at_ == kept_.size()) {
        kept_.clear();
        at_ = 0;
    }
    kept_ += bytes;
    flush();
}

void TermOutput::drain() {
    while (!flush()) {
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, 1000) <= 0) break;  // a terminal that stopped reading
    }
}

}  // namespace pc
