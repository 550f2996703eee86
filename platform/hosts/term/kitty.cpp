// The frame as a kitty-graphics image (kitty.h), base64 of zlib's deflate.

#include "platform/hosts/term/kitty.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/hosts/term/decimal.h"
#include "platform/output/frame.h"

namespace pc {

int kitty_scale(const TermGeometry& g) {
    if (g.cell_w <= 0 || g.cell_h <= 0) return 0;
    int n = std::min(g.cols * g.cell_w / 320, g.rows * g.cell_h / 240);
    return std::max(0, n);
}

namespace {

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
class Kitty : public PictureEncoder {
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

std::unique_ptr<PictureEncoder> make_kitty_encoder() {
    return std::make_unique<Kitty>();
}

}  // namespace pc
