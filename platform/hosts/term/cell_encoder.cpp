// SPDX-License-Identifier: MIT
// The one encoder of the cell kinds, driven by their shape (cell_encoder.h).

#include "platform/hosts/term/cell_encoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/devices/cp437.h"
#include "platform/hosts/term/cell_pen.h"
#include "platform/hosts/term/cell_shapes.h"
#include "platform/output/frame.h"

namespace pc {

TermLayout fit_picture(int cols, int rows) {
    TermLayout l;
    l.cols = std::max(cols, 1);
    l.rows = std::max(rows, 1);
    // Height h cells hold 2h pixel rows; 4:3 wants 8h/3 cells across.
    int h = std::min(l.rows, l.cols * 3 / 8);
    if (h < 1) h = 1;
    int w = std::min(l.cols, std::max(1, (h * 8 + 1) / 3));
    l.width = w;
    l.height = h;
    l.left = (l.cols - w) / 2;
    l.top = (l.rows - h) / 2;
    return l;
}

namespace {

constexpr int kMaxCellPixels = 6;

class CellEncoder : public PictureEncoder {
  public:
    CellEncoder(const CellShape& shape, bool truecolor)
        : shape_(shape),
          full_mask_((1u << (shape.gw * shape.gh)) - 1),
          truecolor_(truecolor),
          loop_(cell_loop(shape)) {
        for (unsigned p = 0; p <= full_mask_; ++p) {
            std::string g;
            append_utf8(g, shape.glyphs[p]);
            glyph_[p].size = uint8_t(g.copy(glyph_[p].bytes, sizeof glyph_[p].bytes));
        }
    }

    PictureKind kind() const override { return shape_.kind; }

    void resize(const TermGeometry& g) override {
        layout_ = fit_picture(g.cols, g.rows);
        spans(layout_.width * shape_.gw, kScreenW, x_begin_, x_end_);
        spans(layout_.height * shape_.gh, kScreenH, y_begin_, y_end_);
        grid_rows_.resize(x_begin_.size() * size_t(shape_.gh));
        row_bright_.resize(x_begin_.size());
        invalidate();
    }

    void invalidate() override {
        shown_.assign(size_t(layout_.width) * size_t(layout_.height) * 3, CellPen::kUnknown);
        full_ = true;
    }

    void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) override;

  private:
    // The frame's palette as the cells use it.
    struct Palette {
        uint32_t rgb[256];
        int bright[256];
        TermColour colour[256];
    };
    // The cells of a GW x GH shape: the one loop, compiled for each size and
    // choice of colours in the table, so that its pixel loops unroll.
    template <int GW, int GH, CellColours colours>
    void encode_cells(const uint8_t* vram, const Palette& pal, std::string& out);
    // The two colours of a cell of n pixels (pick_two_colours) and the
    // pattern of `a`'s pixels, from the first pixel's side.
    template <int n>
    static unsigned best_two(const uint8_t* index, const Palette& pal, TermColour& a,
                             TermColour& b);
    using CellLoop = void (CellEncoder::*)(const uint8_t*, const Palette&, std::string&);
    static CellLoop cell_loop(const CellShape& shape);

    // The frame's columns (or rows) each of n grid pixels covers.
    static void spans(int n, int src, std::vector<int>& begin, std::vector<int>& end) {
        begin.resize(size_t(n));
        end.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            begin[size_t(i)] = std::min(i * src / n, src - 1);
            end[size_t(i)] = std::max(begin[size_t(i)] + 1, (i + 1) * src / n);
        }
    }

    // The palette indices grid row gy shows, one a grid column: each the
    // brightest pixel of the frame's area it covers (the first of them where
    // several are as bright), so single sparks and stars stay. The areas are
    // read row by row of the frame. The scanning loops are short and hot: the
    // function starts on a cache line, so that where they fall does not
    // depend on where the linker puts it.
    [[gnu::aligned(64)]] void sample_row(const uint8_t* vram, const int* bright, int gy,
                                         uint8_t* index) {
        const int n = int(x_begin_.size());
        const int* xb = x_begin_.data();
        const int* xe = x_end_.data();
        int* best_b = row_bright_.data();
        const int y0 = y_begin_[size_t(gy)], y1 = y_end_[size_t(gy)];
        const uint8_t* row = vram + y0 * kScreenW;
        for (int gx = 0; gx < n; ++gx) {
            uint8_t best = row[xb[gx]];
            int bb = bright[best];
            for (int x = xb[gx] + 1; x < xe[gx]; ++x) {
                if (bright[row[x]] > bb) {
                    best = row[x];
                    bb = bright[best];
                }
            }
            index[gx] = best;
            best_b[gx] = bb;
        }
        for (int y = y0 + 1; y < y1; ++y) {
            row = vram + y * kScreenW;
            for (int gx = 0; gx < n; ++gx) {
                // Most pixels are no brighter than the best so far: passed
                // over in a loop of their own.
                const int end = xe[gx];
                int x = xb[gx], bb = best_b[gx];
                while (x < end && bright[row[x]] <= bb) ++x;
                if (x == end) continue;
                uint8_t best = row[x];
                bb = bright[best];
                for (++x; x < end; ++x) {
                    if (bright[row[x]] > bb) {
                        best = row[x];
                        bb = bright[best];
                    }
                }
                index[gx] = best;
                best_b[gx] = bb;
            }
        }
    }

    // Writes the cell at the pen: the pattern in ca on cb.
    void draw(TermColour ca, TermColour cb, unsigned pattern, std::string& out);

    const CellShape& shape_;
    const unsigned full_mask_;
    const bool truecolor_;
    const CellLoop loop_;
    // The UTF-8 of each pattern's glyph, kept small: the fields the loop
    // reads stay together.
    struct Glyph {
        char bytes[4];
        uint8_t size;
    };
    Glyph glyph_[1 << kMaxCellPixels];
    TermLayout layout_;
    std::vector<int> x_begin_, x_end_, y_begin_, y_end_;
    std::vector<uint8_t> grid_rows_;  // the indices of the grid rows of one row of cells
    std::vector<int> row_bright_;     // the brightness of each area's best pixel so far
    std::vector<TermColour> shown_;   // three per cell: colour, other colour, pattern
    bool full_ = true;                // clear and draw everything next
    CellPen pen_;
};

void CellEncoder::encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) {
    if (layout_.width <= 0) return;
    Palette pal;
    palette_rgb(dac, pal.rgb);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = pal.rgb[i];
        int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        pal.bright[i] = (30 * r + 59 * g + 11 * b) / shape_.brightness_step;
        pal.colour[i] = term_colour(c, truecolor_);
    }
    if (full_) {
        out += "\x1b[0m\x1b[2J";
        pen_.forget();
        full_ = false;
    }
    (this->*loop_)(vram, pal, out);
}

template <int n>
unsigned CellEncoder::best_two(const uint8_t* index, const Palette& pal, TermColour& ca,
                               TermColour& cb) {
    constexpr unsigned full = (1u << n) - 1;
    uint32_t px[n];
    for (int p = 0; p < n; ++p) px[p] = pal.rgb[index[p]];
    uint32_t a, b;
    unsigned pattern;
    pick_two_colours(px, n, a, b, pattern);
    // Each is one of the cell's own colours: its terminal colour is that of
    // the pixel's index.
    int pa = 0, pb = 0;
    while (px[pa] != a) ++pa;
    while (px[pb] != b) ++pb;
    ca = pal.colour[index[pa]];
    cb = pal.colour[index[pb]];
    if (ca == cb) return full;
    // What the cell shows, the same however it is written: the colour of
    // its first pixel's set, the other, the pattern from the first pixel's
    // side.
    if (!(pattern & 1)) {
        std::swap(ca, cb);
        pattern = ~pattern & full;
    }
    return pattern;
}

// One for each size and choice of colours the table of shapes holds.
CellEncoder::CellLoop CellEncoder::cell_loop(const CellShape& shape) {
    using enum CellColours;
    if (shape.gw == 1 && shape.gh == 2)
        return shape.colours == Exact ? &CellEncoder::encode_cells<1, 2, Exact>
                                      : &CellEncoder::encode_cells<1, 2, BestTwo>;
    if (shape.gw == 2 && shape.gh == 2) return &CellEncoder::encode_cells<2, 2, BestTwo>;
    return &CellEncoder::encode_cells<2, 3, BestTwo>;
}

template <int GW, int GH, CellColours colours>
void CellEncoder::encode_cells(const uint8_t* vram, const Palette& pal, std::string& out) {
    constexpr int n = GW * GH;
    constexpr unsigned full = (1u << n) - 1;
    static_assert(n <= kMaxCellPixels);
    static_assert(colours != CellColours::Exact || n == 2, "exact colours for two pixels");
    // Locals: the bytes written to `out` might alias any member.
    const int width = layout_.width, height = layout_.height;
    const size_t grid_w = x_begin_.size();
    uint8_t* const grid = grid_rows_.data();
    TermColour* const shown_cells = shown_.data();
    for (int cy = 0; cy < height; ++cy) {
        for (int y = 0; y < GH; ++y)
            sample_row(vram, pal.bright, cy * GH + y, grid + size_t(y) * grid_w);
        for (int cx = 0; cx < width; ++cx) {
            uint8_t index[n];
            for (int y = 0; y < GH; ++y)
                for (int x = 0; x < GW; ++x)
                    index[y * GW + x] = grid[size_t(y) * grid_w + size_t(cx * GW + x)];
            TermColour ca, cb;
            unsigned pattern;
            if constexpr (colours == CellColours::Exact) {
                ca = pal.colour[index[0]];
                cb = pal.colour[index[1]];
                pattern = ca == cb ? full : 1;
            } else {
                pattern = best_two<n>(index, pal, ca, cb);
            }
            if (pattern == full) cb = ca;
            TermColour* shown = &shown_cells[(size_t(cy) * size_t(width) + size_t(cx)) * 3];
            if (shown[0] == ca && shown[1] == cb && shown[2] == pattern) continue;
            shown[0] = ca;
            shown[1] = cb;
            shown[2] = pattern;
            pen_.move_to(layout_.left + cx, layout_.top + cy, out);
            draw(ca, cb, pattern, out);
            pen_.advance(layout_.cols);
        }
    }
}

void CellEncoder::draw(TermColour ca, TermColour cb, unsigned pattern, std::string& out) {
    if (pattern == full_mask_) {
        // A blank in the background colour or a full block in the foreground
        // colour, whichever needs no colour change.
        if (pen_.bg == ca) {
            out += ' ';
        } else if (pen_.fg == ca) {
            out.append(glyph_[full_mask_].bytes, glyph_[full_mask_].size);
        } else {
            pen_.set_colours(pen_.fg, ca, out);
            out += ' ';
        }
        return;
    }
    // The pattern in ca on cb, or its inverse with the colours exchanged:
    // the one needing fewer changes.
    int as_is = (pen_.fg != ca) + (pen_.bg != cb);
    int swapped = (pen_.fg != cb) + (pen_.bg != ca);
    if (swapped < as_is) {
        pen_.set_colours(cb, ca, out);
        out.append(glyph_[~pattern & full_mask_].bytes, glyph_[~pattern & full_mask_].size);
    } else {
        pen_.set_colours(ca, cb, out);
        out.append(glyph_[pattern].bytes, glyph_[pattern].size);
    }
}

}  // namespace

std::unique_ptr<PictureEncoder> make_cell_encoder(PictureKind kind, bool truecolor) {
    const CellShape* shape = cell_shape(kind);
    if (!shape) shape = cell_shape(PictureKind::Quadrants);
    return std::make_unique<CellEncoder>(*shape, truecolor);
}

}  // namespace pc
