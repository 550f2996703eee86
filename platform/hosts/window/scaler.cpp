// SPDX-License-Identifier: MIT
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

// A rectangle more costs the X server (and our side of the connection) about
// as much as sending this many pixels more (bench/picture_cost.sh).
constexpr long kRectPixels = 1024;
// More rectangles than this in a frame cost more than the pixels between
// them: they are then joined more freely.
constexpr size_t kMostRects = 300;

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

// The output pixels [begin[s], end[s]) that each of the n source pixels
// shows in along an axis of these taps. Narrower than the source, some are
// not shown at all: they get the empty span where their neighbours are.
void shown_in(const std::vector<Tap>& taps, int n, std::vector<int>& begin, std::vector<int>& end) {
    begin.assign(size_t(n), int(taps.size()));
    end.assign(size_t(n), 0);
    for (int d = 0; d < int(taps.size()); ++d) {
        const Tap t = taps[size_t(d)];
        for (int s = t.a; s <= t.a + (t.weight ? 1 : 0); ++s) {
            begin[size_t(s)] = std::min(begin[size_t(s)], d);
            end[size_t(s)] = std::max(end[size_t(s)], d + 1);
        }
    }
    for (int s = 1; s < n; ++s)
        if (end[size_t(s)] == 0) begin[size_t(s)] = end[size_t(s)] = end[size_t(s - 1)];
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
    shown_in(cols_, kScreenW, col_begin_, col_end_);
    shown_in(rows_, kScreenH, row_first_, row_end_);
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
    // What changed in each source row, as runs of pixels (runs two pixels
    // apart or closer taken as one), scaled across into the row's line. The
    // rows are compared a word of 8 pixels at a time, then the ends of each
    // run found to the pixel.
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
            int p0 = -1, p1 = -1;  // the run being gathered: source pixels [p0, p1)
            auto close_run = [&] {
                int c0 = col_begin_[size_t(p0)], c1 = col_end_[size_t(p1 - 1)];
                if (c0 < c1) spans.push_back({c0, c1});
            };
            for (; word < kWords; ++word) {
                if (!differs(word)) continue;
                int x = word * kWord, e = x + kWord;
                while (src[x] == last[x]) ++x;
                while (src[e - 1] == last[e - 1]) --e;
                // Runs inside the word, and on from the run before.
                for (int i = x; i < e;) {
                    int j = i + 1;
                    while (j < e && src[j] != last[j]) ++j;
                    if (p0 >= 0 && i - p1 <= 2) {
                        p1 = j;
                    } else {
                        if (p0 >= 0) close_run();
                        p0 = i;
                        p1 = j;
                    }
                    i = j;
                    while (i < e && src[i] == last[i]) ++i;
                }
            }
            if (p0 >= 0) close_run();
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
    // Output rows: a source row's line, or two lines blended, each column
    // once (where both source rows changed, their spans joined first).
    for (int y = 0; y < r.h; ++y) {
        const Tap t = rows_[size_t(y)];
        const std::vector<Span>& sa = spans_[t.a];
        const std::vector<Span>* sb = t.weight ? &spans_[t.a + 1] : nullptr;
        if (sa.empty() && (!sb || sb->empty())) continue;
        joined_.clear();
        if (sb) {
            size_t i = 0, j = 0;
            while (i < sa.size() || j < sb->size()) {
                Span next = j == sb->size() || (i < sa.size() && sa[i].c0 <= (*sb)[j].c0)
                                ? sa[i++]
                                : (*sb)[j++];
                if (!joined_.empty() && next.c0 <= joined_.back().c1)
                    joined_.back().c1 = std::max(joined_.back().c1, next.c1);
                else
                    joined_.push_back(next);
            }
        }
        uint32_t* dst = row(r.y + y) + r.x;
        const uint32_t* a = lines_.data() + size_t(t.a) * size_t(r.w);
        for (const Span& sp : sb ? joined_ : sa) {
            if (!t.weight)
                std::memcpy(dst + sp.c0, a + sp.c0, size_t(sp.c1 - sp.c0) * 4);
            else
                blend_span(dst + sp.c0, a + sp.c0, a + r.w + sp.c0, sp.c1 - sp.c0,
                           uint32_t(t.weight));
        }
    }
    if (!whole) {
        // Many rectangles: joined more freely, until they are few.
        size_t before = changed.size();
        for (long join = kRectPixels;; join *= 4) {
            changed.resize(before);
            rectangles(changed, join);
            if (changed.size() - before <= kMostRects || join > long(r.w) * r.h) break;
        }
    }
    if (whole) changed.push_back({0, 0, w_, h_});
    drawn_ = true;
}

void PictureScaler::rectangles(std::vector<PictureRect>& changed, long join) {
    // Each source row's runs over the output rows that show it (its own and
    // the blended ones at its edges): runs whose gap costs less than a
    // rectangle joined, and each carried on into the next source row's
    // while that costs fewer pixels than another rectangle would.
    const PictureRect& r = layout_.rect;
    open_.clear();
    auto close = [&](const PictureRect& o) { changed.push_back({r.x + o.x, r.y + o.y, o.w, o.h}); };
    for (int s = 0; s < kScreenH; ++s) {
        const int y = row_first_[size_t(s)], h = row_end_[size_t(s)] - y;
        band_spans_.clear();
        if (h > 0)
            for (const Span& sp : spans_[s]) {
                if (!band_spans_.empty() && long(sp.c0 - band_spans_.back().c1) * h <= join)
                    band_spans_.back().c1 = sp.c1;
                else
                    band_spans_.push_back(sp);
            }
        next_open_.clear();
        size_t k = 0;  // open rectangles are in order of x, as the spans are
        for (size_t i = 0; i < band_spans_.size(); ++i) {
            const Span& sp = band_spans_[i];
            // Open rectangles wholly left of the span cannot take it.
            while (k < open_.size() && open_[k].x + open_[k].w <= sp.c0) {
                close(open_[k]);
                ++k;
            }
            if (k < open_.size() && open_[k].x < sp.c1) {
                PictureRect& o = open_[k];
                int x0 = std::min(o.x, sp.c0), x1 = std::max(o.x + o.w, sp.c1);
                int bottom = y + h;
                long grown = long(x1 - x0) * (bottom - o.y);
                long apart = long(o.w) * o.h + long(sp.c1 - sp.c0) * h;
                // Spans further right that the rectangle would take in too
                // stay apart instead.
                bool next_inside = i + 1 < band_spans_.size() && band_spans_[i + 1].c0 < x1;
                if (!next_inside && grown - apart <= join) {
                    next_open_.push_back({x0, o.y, x1 - x0, bottom - o.y});
                    ++k;
                    continue;
                }
            }
            next_open_.push_back({sp.c0, y, sp.c1 - sp.c0, h});
        }
        for (; k < open_.size(); ++k) close(open_[k]);
        open_.swap(next_open_);
    }
    for (const PictureRect& o : open_) close(o);
}

}  // namespace pc
