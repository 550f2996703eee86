// SPDX-License-Identifier: MIT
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
    // The terminal's largest image, where it said.
    if (g.graphic_w > 0) w = std::min(w, g.graphic_w);
    if (g.graphic_h > 0) h = std::min(h, g.graphic_h);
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

// Calls f(x) for each x < n that m marks (every x when m is null), the
// unmarked ones passed over a word of 8 at a time.
template <class F>
void each_pixel(const uint8_t* m, int n, F f) {
    int x = 0;
    if (!m) {
        for (; x < n; ++x) f(x);
        return;
    }
    for (; x + 8 <= n; x += 8) {
        uint64_t w;
        std::memcpy(&w, m + x, 8);
        if (w == 0) continue;
        for (int k = 0; k < 8; ++k)
            if (m[x + k]) f(x + k);
    }
    for (; x < n; ++x)
        if (m[x]) f(x);
}

// No colour defined in a register yet (colours are 24-bit).
constexpr uint32_t kUndefined = 0xFF000000u;

// Up to this many runs of changed pixels in the frame's rows, an image of
// only those pixels costs the terminal least; beyond, the X server's work
// for the holes between them outweighs it, and whole cell rows are sent
// (bench/picture_cost.sh: crosswarp and fireworks below, snow 2500 above).
constexpr int kMostRuns = 2500;

// Sixel graphics. An image is drawn from the upper left corner of the cell
// the cursor is in, in bands of six pixel rows; the screen keeps what is
// drawn until it is drawn over. Pixels are drawn transparent-background
// (P2 = 1), so a band left empty (a lone '-') leaves the screen as it is.
// A frame goes as one image, from the cell row holding the first changed row
// of the picture to the last changed row, of only the pixels whose colour
// changed (the terminal's work follows the change; a band with none is a
// lone '-'); where the changes are many and scattered, as the runs of cell
// rows holding them, every pixel drawn, an image a run; where most of the
// frame changed, as the whole picture. Where the terminal keeps
// colour registers from one image to the next (the private-registers mode
// reset), a register is defined once and again only when its DAC entry
// changes; elsewhere each image defines the registers it uses.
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
        if (g_.graphic_w > 0) width_ = std::min(width_, g_.graphic_w);
        if (g_.graphic_h > 0) height_ = std::min(height_, std::max(6, g_.graphic_h / 6 * 6));
        centre_cells(g_, width_, height_, area_rows, left_, top_);
        src_row_.resize(size_t(height_));
        // Each row of the 320 x 240 picture (one frame row in five twice)
        // scale_ times.
        for (int r = 0; r < height_; ++r) src_row_[size_t(r)] = r / scale_ * 200 / 240;
        invalidate();
    }

    void invalidate() override { full_ = true; }

    std::string removal() const override {
        std::string out = mode_saved_ ? "\x1b[?80r" : "";
        if (registers_shared_ && g_.private_registers == 1) out += "\x1b[?1070h";
        return out;
    }
    void remove(std::string& out) override {
        out += removal();
        mode_saved_ = registers_shared_ = false;
    }

    void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) override {
        uint32_t rgb[256];
        palette_rgb(dac, rgb);
        // The frame's pixels whose colour changed, and the frame rows
        // holding them.
        bool row_changed[200];
        int changed = 0, runs = 0;  // changed pixels, and runs of them in rows
        if (full_) {
            std::fill(row_changed, row_changed + 200, true);
        } else {
            const bool palette = std::memcmp(rgb, last_rgb_, sizeof last_rgb_) != 0;
            for (int y = 0; y < 200; ++y) {
                const uint8_t* now = vram + y * 320;
                const uint8_t* was = last_vram_ + y * 320;
                uint8_t* mask = changed_ + y * 320;
                row_changed[y] = false;
                if (!palette && std::memcmp(now, was, 320) == 0) continue;
                if (palette)
                    for (int x = 0; x < 320; ++x) mask[x] = rgb[now[x]] != last_rgb_[was[x]];
                else
                    for (int x = 0; x < 320; ++x) mask[x] = now[x] != was[x];
                int n = mask[0];
                runs += mask[0];
                for (int x = 1; x < 320; ++x) {
                    n += mask[x];
                    runs += mask[x] > mask[x - 1];
                }
                row_changed[y] = n > 0;
                changed += n;
            }
            if (changed == 0) return;
        }
        if (full_) {
            out += "\x1b[0m\x1b[2J";
            // Images at the cursor, not at the screen's corner (the mode
            // saved, for remove() to restore); registers shared by the
            // images where the terminal can.
            if (!mode_saved_) out += "\x1b[?80s";
            mode_saved_ = true;
            out += "\x1b[?80l";
            if (g_.private_registers != 0) {
                out += "\x1b[?1070l";
                registers_shared_ = true;
            }
            std::fill(defined_, defined_ + 256, kUndefined);
        }
        std::memcpy(last_vram_, vram, sizeof last_vram_);
        std::memcpy(last_rgb_, rgb, sizeof last_rgb_);
        if (full_ || changed * 2 > 64000) {
            full_ = false;
            image(vram, rgb, 0, height_, 0, nullptr, defined_, out);
            return;
        }
        if (runs <= kMostRuns) {
            // From the cell row holding the first changed row to the last
            // changed row, only the changed pixels drawn.
            int first = -1, last = -1;
            for (int r = 0; r < height_; ++r) {
                if (!row_changed[src_row_[size_t(r)]]) continue;
                if (first < 0) first = r;
                last = r;
            }
            int strip = first / g_.cell_h;
            image(vram, rgb, strip * g_.cell_h, last + 1, strip, changed_, defined_, out);
            return;
        }
        // Many scattered changes: runs of changed cell rows, each an image
        // of its own with every pixel drawn.
        const int strips = (height_ + g_.cell_h - 1) / g_.cell_h;
        auto strip_changed = [&](int k) {
            for (int r = k * g_.cell_h; r < std::min(height_, (k + 1) * g_.cell_h); ++r)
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
            image(vram, rgb, k * g_.cell_h, std::min(height_, end * g_.cell_h), k, nullptr,
                  defined_, out);
            k = end;
        }
    }

  private:
    // Picture rows r0..r1-1 as one sixel image at cell row `strip` of the
    // picture: every pixel, or only those `mask` marks (per frame pixel),
    // the others left as the screen has them. `defined` is what each
    // register holds (kUndefined: nothing it can count on).
    void image(const uint8_t* vram, const uint32_t* rgb, int r0, int r1, int strip,
               const uint8_t* mask, uint32_t* defined, std::string& out) {
        out += "\x1b[";
        append_int(out, top_ + strip + 1);
        out += ';';
        append_int(out, left_ + 1);
        out += "H\x1bP0;1;0q\"1;1;";
        append_int(out, width_);
        out += ';';
        append_int(out, r1 - r0);
        const int src_w = (width_ + scale_ - 1) / scale_;
        // The colours drawn, each defined before its first use (in every
        // image where registers are the image's own).
        bool used[256] = {};
        int last_src = -1;
        for (int r = r0; r < r1; ++r) {
            int y = src_row_[size_t(r)];
            if (y == last_src) continue;
            last_src = y;
            const uint8_t* row = vram + y * 320;
            const uint8_t* m = mask ? mask + y * 320 : nullptr;
            each_pixel(m, src_w, [&](int x) { used[row[x]] = true; });
        }
        if (!registers_shared_) std::fill(defined, defined + 256, kUndefined);
        for (int c = 0; c < 256; ++c) {
            if (!used[c] || defined[c] == rgb[c]) continue;
            defined[c] = rgb[c];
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
            // The band's six rows as sixel bits per source column, for each
            // colour drawn in it.
            int rows = std::min(6, r1 - b);
            uint8_t in_band[256] = {};
            int band_colours[256];
            int nb = 0;
            for (int k = 0; k < rows; ++k) {
                int y = src_row_[size_t(b + k)];
                const uint8_t* row = vram + y * 320;
                const uint8_t* m = mask ? mask + y * 320 : nullptr;
                each_pixel(m, src_w, [&](int x) {
                    uint8_t c = row[x];
                    if (!in_band[c]) {
                        in_band[c] = 1;
                        band_colours[nb++] = c;
                        std::memset(bits_[c], 0, size_t(src_w));
                    }
                    bits_[c][x] |= uint8_t(1 << k);
                });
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
    bool full_ = true, mode_saved_ = false, registers_shared_ = false;
    uint8_t last_vram_[64000] = {};
    uint32_t last_rgb_[256] = {};
    uint32_t defined_[256];        // what each register holds on the terminal
    uint8_t changed_[64000] = {};  // the frame's pixels whose colour changed
    uint8_t bits_[256][320];
};

}  // namespace

std::unique_ptr<PictureEncoder> make_sixel_encoder() {
    return std::make_unique<Sixel>();
}

}  // namespace pc
