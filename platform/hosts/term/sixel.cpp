// The frame in DEC sixel graphics (sixel.h).

#include "platform/hosts/term/sixel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/hosts/term/decimal.h"
#include "platform/output/frame.h"

namespace pc {

int sixel_scale(const TermGeometry& g) {
    if (g.cell_w <= 0 || g.cell_h <= 0) return 0;
    int w = g.cols * g.cell_w, h = (g.rows - 1) * g.cell_h - 6;
    int n = std::min(w / 320, h / 240);
    return std::max(0, n);
}

namespace {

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
class Sixel : public PictureEncoder {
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

}  // namespace

std::unique_ptr<PictureEncoder> make_sixel_encoder() {
    return std::make_unique<Sixel>();
}

}  // namespace pc
