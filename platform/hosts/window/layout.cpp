// SPDX-License-Identifier: MIT
// Where the picture sits in a window and how its rows and columns spread
// over the window's pixels (layout.h).

#include "platform/hosts/window/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pc {

namespace {

constexpr int kW = 320, kH = 200;

void set_steps(PictureLayout& l) {
    l.step_x = std::max(1, l.rect.w / kW);
    l.step_y = std::max(1, l.rect.h / kH);
    l.blend_x = l.rect.w > kW && l.rect.w % kW != 0;
    l.blend_y = l.rect.h > kH && l.rect.h % kH != 0;
}

// The largest 4:3 rectangle in w x h.
PictureRect four_by_three(int w, int h) {
    PictureRect r;
    if (w * 3 <= h * 4) {
        r.w = w;
        r.h = w * 3 / 4;
    } else {
        r.h = h;
        r.w = h * 4 / 3;
    }
    return r;
}

// Whole blocks kx by ky with kx <= ky <= 1.5 kx (the CRT's pixels are 1.2
// times as tall as wide): the largest picture, then the shape nearest 1.2.
bool whole_blocks(int w, int h, int& kx, int& ky) {
    kx = ky = 0;
    double best_err = 0;
    for (int x = 1; x <= w / kW; ++x) {
        for (int y = x; y <= h / kH && 2 * y <= 3 * x; ++y) {
            double err = std::abs(double(y) / x - 1.2);
            if (x * y > kx * ky || (x * y == kx * ky && err < best_err)) {
                kx = x;
                ky = y;
                best_err = err;
            }
        }
    }
    return kx > 0;
}

}  // namespace

PictureLayout picture_layout(int w, int h, PictureFit fit) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    PictureLayout l;
    int kx = 0, ky = 0;
    if (fit == PictureFit::Stretch) {
        l.rect.w = w;
        l.rect.h = h;
    } else if (fit == PictureFit::Integer && whole_blocks(w, h, kx, ky)) {
        l.rect.w = kW * kx;
        l.rect.h = kH * ky;
    } else {
        // fit, and integer in a window smaller than the source.
        l.rect = four_by_three(w, h);
    }
    l.rect.w = std::max(l.rect.w, 1);
    l.rect.h = std::max(l.rect.h, 1);
    l.rect.x = (w - l.rect.w) / 2;
    l.rect.y = (h - l.rect.h) / 2;
    set_steps(l);
    return l;
}

std::vector<Tap> axis_taps(int in, int out) {
    std::vector<Tap> taps(size_t(std::max(out, 0)));
    if (in <= 0 || out <= 0) return taps;
    for (int d = 0; d < out; ++d) {
        Tap& t = taps[size_t(d)];
        if (out < in) {
            // Narrower than the source: the source pixel at the centre.
            t.a = short((int64_t(2 * d + 1) * in) / (2 * out));
            continue;
        }
        // In units of 1/in of an output pixel, output pixel d spans
        // [d * in, (d + 1) * in) and source pixel s spans
        // [s * out, (s + 1) * out).
        int64_t start = int64_t(d) * in, end = start + in;
        int64_t a = start / out;
        int64_t boundary = (a + 1) * out;
        t.a = short(a);
        if (boundary < end && a + 1 < in) {
            int64_t w = ((end - boundary) * 256 + in / 2) / in;
            if (w >= 256) {
                t.a = short(a + 1);
            } else if (w > 0) {
                t.weight = short(w);
            }
        }
    }
    return taps;
}

}  // namespace pc
