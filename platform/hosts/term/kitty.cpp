// SPDX-License-Identifier: MIT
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
// taken as twice as tall as wide.
//
// The image is sent whole once. After that, where the terminal edits an image
// in place (TermGeometry::kitty_frames), a frame goes as an edit of it: the
// box around the pixels whose colour changed, those pixels opaque and the
// others transparent, blended onto the image (long runs of zeros, which
// compress to almost nothing), or the whole picture overwritten where that
// is smaller (changes all over it). The terminal keeps showing the image
// until an edit is complete; the image is then placed again where it is,
// which makes the terminal draw it. Elsewhere each frame is a whole image under the other of two
// ids, placed where the first is, and the first deleted after it: the
// terminal never shows the place empty.
class Kitty : public PictureEncoder {
  public:
    PictureKind kind() const override { return PictureKind::Kitty; }

    void resize(const TermGeometry& g) override {
        scale_ = 0;
        frames_ = g.kitty_frames;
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
        // The box of frame pixels whose colour changed: columns [x0, x1),
        // frame rows [y0, y1).
        int x0 = 320, x1 = 0, y0 = 200, y1 = 0;
        if (!full_) {
            const bool palette = std::memcmp(rgb, last_rgb_, sizeof last_rgb_) != 0;
            for (int y = 0; y < 200; ++y) {
                const uint8_t* now = vram + y * 320;
                const uint8_t* was = last_vram_ + y * 320;
                if (!palette && std::memcmp(now, was, 320) == 0) continue;
                if (!frames_) {
                    // A whole image follows: that something changed is enough.
                    x0 = 0;
                    x1 = 320;
                    break;
                }
                auto differs = [&](int x) {
                    return palette ? rgb[now[x]] != last_rgb_[was[x]] : now[x] != was[x];
                };
                int first = 0, last = 319;
                while (first < 320 && !differs(first)) ++first;
                if (first == 320) continue;
                while (!differs(last)) --last;
                x0 = std::min(x0, first);
                x1 = std::max(x1, last + 1);
                y0 = std::min(y0, y);
                y1 = y + 1;
            }
            if (x1 == 0) return;
        }
        const bool padded = width_ > 320 || height_ > picture_rows_;
        const int bpp = padded ? 4 : 3;
        if (full_ || !frames_) {
            std::memcpy(last_vram_, vram, sizeof last_vram_);
            std::memcpy(last_rgb_, rgb, sizeof last_rgb_);
            int old = id_;
            if (full_) {
                out += "\x1b[0m\x1b[2J";
            } else {
                // The whole image under the other id, then the shown one
                // deleted.
                id_ = id_ == kKittyImageId ? kKittyImageId + 1 : kKittyImageId;
            }
            place(out);
            pixels_.assign(size_t(width_) * size_t(height_) * size_t(bpp), 0);
            picture(vram, rgb, padded, width_ * bpp);
            pack(b64_);
            whole_bytes_ = b64_.size();
            send(out, "a=T,", padded, true, b64_);
            if (!full_) delete_image(out, old);
            full_ = false;
            return;
        }
        // The edit: the box around the changed pixels, or the whole picture
        // overwritten, whichever is smaller. While the whole is, a box of
        // more than a quarter of the picture is tried only every 32nd
        // frame.
        const long box_area = long(x1 - x0) * (y1 - y0);
        const bool box = !prefer_whole_ || box_area * 4 < 320 * 200 || ++whole_frames_ % 32 == 0;
        if (box) {
            const int r0 = image_row(y0), r1 = image_row(y1 - 1) + rows_of(y1 - 1);
            edit_ = {x0, r0, x1 - x0, r1 - r0};
            const size_t stride = size_t(x1 - x0) * 4;
            pixels_.assign(stride * size_t(r1 - r0), 0);
            for (int r = r0; r < r1; ++r) {
                int y = source_row(r);
                uint8_t* dst = pixels_.data() + size_t(r - r0) * stride;
                const uint8_t* row = vram + y * 320;
                const uint8_t* was = last_vram_ + y * 320;
                for (int x = x0; x < x1; ++x, dst += 4) {
                    uint32_t v = rgb[row[x]];
                    if (v == last_rgb_[was[x]]) continue;
                    dst[0] = uint8_t(v >> 16);
                    dst[1] = uint8_t(v >> 8);
                    dst[2] = uint8_t(v);
                    dst[3] = 255;
                }
            }
            pack(b64_);
        }
        std::memcpy(last_vram_, vram, sizeof last_vram_);
        std::memcpy(last_rgb_, rgb, sizeof last_rgb_);
        if (!box || b64_.size() > whole_bytes_) {
            pixels_.resize(size_t(320) * size_t(picture_rows_) * size_t(bpp));
            picture(vram, rgb, padded, 320 * bpp);
            pack(whole_b64_);
            whole_bytes_ = whole_b64_.size();
            if (!box || whole_b64_.size() < b64_.size()) {
                prefer_whole_ = true;
                edit_ = {0, 0, 320, picture_rows_};
                send(out, "a=f,r=1,X=1,", padded, false, whole_b64_);
                show(out);
                return;
            }
        }
        prefer_whole_ = false;
        send(out, "a=f,r=1,", true, false, b64_);
        show(out);
    }

    // Both ids where images are swapped: a swap cut short by a stop or a
    // signal leaves the old image shown beside the half-sent new one.
    std::string removal() const override {
        std::string out;
        delete_image(out, kKittyImageId);
        if (!frames_) delete_image(out, kKittyImageId + 1);
        return out;
    }

  private:
    static constexpr int kKittyImageId = 1313;

    int image_row(int frame_row) const {
        return picture_rows_ == 240 ? (frame_row * 240 + 199) / 200 : frame_row;
    }
    int rows_of(int frame_row) const {
        return picture_rows_ == 240 ? image_row(frame_row + 1) - image_row(frame_row) : 1;
    }
    int source_row(int image_row) const {
        return picture_rows_ == 240 ? image_row * 200 / 240 : image_row;
    }

    void place(std::string& out) const {
        out += "\x1b[";
        append_int(out, top_ + 1);
        out += ';';
        append_int(out, left_ + 1);
        out += 'H';
    }

    // The image placed again where it is: an edit alone does not make the
    // terminal draw its window anew.
    void show(std::string& out) const {
        place(out);
        out += "\x1b_Ga=p,q=2,C=1,i=";
        append_int(out, id_);
        placement(out);
        out += "\x1b\\";
    }

    // The keys of the one placement: its id and its cell area.
    void placement(std::string& out) const {
        out += ",p=1,c=";
        append_int(out, cells_w_);
        out += ",r=";
        append_int(out, cells_h_);
    }

    static void delete_image(std::string& out, int id) {
        out += "\x1b_Ga=d,d=I,q=2,i=";
        append_int(out, id);
        out += "\x1b\\";
    }

    // The picture into pixels_, `stride` bytes a row, RGB or RGBA.
    void picture(const uint8_t* vram, const uint32_t* rgb, bool alpha, int stride) {
        for (int r = 0; r < picture_rows_; ++r) {
            uint8_t* dst = pixels_.data() + size_t(r) * size_t(stride);
            const uint8_t* row = vram + source_row(r) * 320;
            for (int x = 0; x < 320; ++x) {
                uint32_t c = rgb[row[x]];
                *dst++ = uint8_t(c >> 16);
                *dst++ = uint8_t(c >> 8);
                *dst++ = uint8_t(c);
                if (alpha) *dst++ = 255;
            }
        }
    }

    // pixels_ compressed, in base64.
    void pack(std::string& b64) {
        uLongf packed_len = compressBound(uLong(pixels_.size()));
        packed_.resize(packed_len);
        b64.clear();
        if (compress2(packed_.data(), &packed_len, pixels_.data(), uLong(pixels_.size()),
                      Z_BEST_SPEED) != Z_OK)
            return;
        append_base64(b64, packed_.data(), packed_len);
    }

    // Sends b64 (pack()): a whole image placed at the cursor (whole) or the
    // edit_ of the image shown, its keys after `action`.
    void send(std::string& out, const char* action, bool alpha, bool whole,
              const std::string& b64) const {
        if (b64.empty()) return;
        // The data in chunks of at most 4096 bytes, the keys with the first.
        constexpr size_t kChunk = 4096;
        for (size_t at = 0; at < b64.size(); at += kChunk) {
            bool last = at + kChunk >= b64.size();
            out += "\x1b_G";
            if (at == 0) {
                out += action;
                out += alpha ? "f=32" : "f=24";
                out += ",o=z,q=2,i=";
                append_int(out, id_);
                if (whole) {
                    out += ",C=1,s=";
                    append_int(out, width_);
                    out += ",v=";
                    append_int(out, height_);
                    placement(out);
                } else {
                    out += ",x=";
                    append_int(out, edit_.x);
                    out += ",y=";
                    append_int(out, edit_.y);
                    out += ",s=";
                    append_int(out, edit_.w);
                    out += ",v=";
                    append_int(out, edit_.h);
                }
                out += ',';
            }
            out += last ? "m=0;" : "m=1;";
            out.append(b64, at, std::min(kChunk, b64.size() - at));
            out += "\x1b\\";
        }
    }

    // The part of the image an edit covers: columns, image rows.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };

    int scale_ = 0, width_ = 320, height_ = 200, left_ = 0, top_ = 0;
    int cells_w_ = 0, cells_h_ = 0, picture_rows_ = 200;
    int id_ = kKittyImageId;
    bool full_ = true, frames_ = false;
    uint8_t last_vram_[64000] = {};
    uint32_t last_rgb_[256] = {};
    Box edit_;
    std::vector<uint8_t> pixels_, packed_;
    std::string b64_, whole_b64_;
    size_t whole_bytes_ = 0;  // the whole picture's size when last packed
    bool prefer_whole_ = false;
    unsigned whole_frames_ = 0;
};

}  // namespace

std::unique_ptr<PictureEncoder> make_kitty_encoder() {
    return std::make_unique<Kitty>();
}

}  // namespace pc
