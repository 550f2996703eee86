// Our own scaling of the picture into a 32-bit window surface, only the
// rows whose source changed drawn again (scaler.h).

#include "platform/hosts/window/scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pc {

namespace {

// a and b mixed, b counting w / 256, in each of the four bytes.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t v = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// dst = a and b mixed, b counting w / 256, four pixels at a time where the
// CPU has SSE2 (the same sums as blend(), in 16-bit lanes).
void blend_span(uint32_t* __restrict dst, const uint32_t* __restrict a,
                const uint32_t* __restrict b, int n, uint32_t w) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(short(256 - w)), wb = _mm_set1_epi16(short(w));
    for (; x + 4 <= n; x += 4) {
        __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb));
        __m128i out = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
#endif
    for (; x < n; ++x) dst[x] = blend(a[x], b[x], w);
}

}  // namespace

void PictureScaler::configure(const PictureLayout& layout, int w, int h, int red_shift,
                              int green_shift, int blue_shift) {
    layout_ = layout;
    w_ = w;
    h_ = h;
    shift_[0] = red_shift;
    shift_[1] = green_shift;
    shift_[2] = blue_shift;
    cols_ = axis_taps(kScreenW, layout.rect.w);
    rows_ = axis_taps(kScreenH, layout.rect.h);
    col_begin_.assign(kScreenW, layout.rect.w);
    col_end_.assign(kScreenW, 0);
    for (int d = 0; d < layout.rect.w; ++d) {
        const Tap t = cols_[size_t(d)];
        for (int s = t.a; s <= t.a + (t.weight ? 1 : 0); ++s) {
            col_begin_[size_t(s)] = std::min(col_begin_[size_t(s)], d);
            col_end_[size_t(s)] = std::max(col_end_[size_t(s)], d + 1);
        }
    }
    // Narrower than the source, some columns are not shown at all: give
    // them the empty span where their neighbours are.
    for (int s = 1; s < kScreenW; ++s)
        if (col_end_[size_t(s)] == 0)
            col_begin_[size_t(s)] = col_end_[size_t(s)] = col_end_[size_t(s - 1)];
    lines_.assign(size_t(kScreenH) * size_t(layout.rect.w), 0);
    configured_ = true;
    drawn_ = false;
}

void PictureScaler::make_line(const uint8_t* src, uint32_t* line, int c0, int c1) const {
    const Tap* taps = cols_.data();
    for (int x = c0; x < c1; ++x) {
        const Tap t = taps[x];
        uint32_t p = lut_[src[t.a]];
        if (t.weight) p = blend(p, lut_[src[t.a + 1]], uint32_t(t.weight));
        line[x] = p;
    }
}

void PictureScaler::draw(const Frame& f, uint32_t* pixels, int pitch, bool all,
                         std::vector<PictureRect>& changed) {
    if (!configured_) return;
    const PictureRect& r = layout_.rect;
    // Bars and picture anew after a new layout; all rows after a new palette.
    bool whole = all || !drawn_;
    bool palette = whole || std::memcmp(f.dac, last_dac_, sizeof last_dac_) != 0;
    if (palette) {
        uint32_t rgb[256];
        f.rgb(rgb);
        for (int i = 0; i < 256; ++i)
            lut_[i] = (rgb[i] >> 16) << shift_[0] | ((rgb[i] >> 8) & 0xFF) << shift_[1] |
                      (rgb[i] & 0xFF) << shift_[2];
        std::memcpy(last_dac_, f.dac, sizeof last_dac_);
    }
    // What changed in each source row, as runs of 8-pixel words (runs a
    // word apart taken as one), scaled across into the row's line.
    constexpr int kWord = 8, kWords = kScreenW / kWord;
    for (int s = 0; s < kScreenH; ++s) {
        std::vector<Span>& spans = spans_[s];
        spans.clear();
        const uint8_t* src = f.pixels + s * kScreenW;
        uint8_t* last = last_pixels_ + s * kScreenW;
        uint32_t* line = lines_.data() + size_t(s) * size_t(r.w);
        if (palette) {
            spans.push_back({0, r.w});
        } else if (std::memcmp(src, last, kScreenW) != 0) {
            auto differs = [&](int word) {
                uint64_t x, y;
                std::memcpy(&x, src + word * kWord, 8);
                std::memcpy(&y, last + word * kWord, 8);
                return x != y;
            };
            int word = 0;
            while (word < kWords) {
                if (!differs(word)) {
                    ++word;
                    continue;
                }
                int first = word, end = word + 1;
                for (word = end; word < kWords && word <= end; ++word)
                    if (differs(word)) end = word + 1;
                int c0 = col_begin_[size_t(first * kWord)], c1 = col_end_[size_t(end * kWord - 1)];
                if (c0 < c1) spans.push_back({c0, c1});
                word = end;
            }
        } else {
            continue;
        }
        for (const Span& sp : spans) make_line(src, line, sp.c0, sp.c1);
        std::memcpy(last, src, kScreenW);
    }
    auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                           ptrdiff_t(y) * pitch);
    };
    if (whole) {
        for (int y = 0; y < h_; ++y) {
            uint32_t* p = row(y);
            if (y < r.y || y >= r.y + r.h) {
                std::fill(p, p + w_, 0u);
            } else {
                std::fill(p, p + r.x, 0u);
                std::fill(p + r.x + r.w, p + w_, 0u);
            }
        }
    }
    // Output rows: a source row's line, or two lines blended. Rows drawn go
    // out as rectangles over consecutive rows.
    PictureRect run{0, -1, 0, 0};
    auto flush = [&] {
        if (run.h > 0 && !whole) changed.push_back({r.x + run.x, r.y + run.y, run.w, run.h});
        run.h = 0;
    };
    for (int y = 0; y < r.h; ++y) {
        const Tap t = rows_[size_t(y)];
        const std::vector<Span>& sa = spans_[t.a];
        const std::vector<Span>* sb = t.weight ? &spans_[t.a + 1] : nullptr;
        if (sa.empty() && (!sb || sb->empty())) continue;
        uint32_t* dst = row(r.y + y) + r.x;
        const uint32_t* a = lines_.data() + size_t(t.a) * size_t(r.w);
        int lo = r.w, hi = 0;
        auto put = [&](const Span& sp) {
            if (!t.weight) {
                std::memcpy(dst + sp.c0, a + sp.c0, size_t(sp.c1 - sp.c0) * 4);
            } else {
                blend_span(dst + sp.c0, a + sp.c0, a + r.w + sp.c0, sp.c1 - sp.c0,
                           uint32_t(t.weight));
            }
            lo = std::min(lo, sp.c0);
            hi = std::max(hi, sp.c1);
        };
        for (const Span& sp : sa) put(sp);
        if (sb)
            for (const Span& sp : *sb) put(sp);
        if (run.h > 0 && run.y + run.h == y) {
            int x0 = std::min(run.x, lo), x1 = std::max(run.x + run.w, hi);
            run.x = x0;
            run.w = x1 - x0;
            ++run.h;
        } else {
            flush();
            run = {lo, y, hi - lo, 1};
        }
    }
    flush();
    if (whole) changed.push_back({0, 0, w_, h_});
    drawn_ = true;
}

}  // namespace pc
