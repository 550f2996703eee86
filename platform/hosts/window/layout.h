// SPDX-License-Identifier: MIT
#pragma once
// Where the 320 x 200 picture sits in a window of a given size, and how its
// rows and columns are spread over the window's pixels. Pure arithmetic: the
// window's present paths and the tests share it.
//
//   fit      the largest 4:3 rectangle (the CRT's shape), centred. Every
//            source row is equally tall: output pixels that lie wholly
//            inside one source row are that row, and the one pixel that
//            straddles two rows is their blend by the share of each.
//   integer  every source pixel a whole kx by ky block (ky / kx near the
//            CRT's 1.2), the largest that fits, centred, black bars.
//   stretch  the whole window, rows and columns spread as in fit.

#include <vector>

#include "platform/machine/options.h"

namespace pc {

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct PictureLayout {
    PictureRect rect;
    // The whole part of the scale: each source pixel covers at least
    // step_x by step_y output pixels (1 when the picture is smaller than
    // the source).
    int step_x = 1, step_y = 1;
    // The scale is not whole on that axis: edge pixels are blended.
    bool blend_x = false, blend_y = false;
};

PictureLayout picture_layout(int window_w, int window_h, PictureFit fit);

// How one output pixel (a row or a column) along an axis is made: source
// `a`, or, when `weight` > 0, source `a` blended with source `a + 1`, which
// counts weight / 256.
struct Tap {
    short a = 0;
    short weight = 0;  // 0..255
};

// The taps for `out` output pixels showing `in` source pixels: the share of
// each output pixel that each source pixel covers (area weighting). Wider
// than the source, each source pixel covers out / in output pixels to the
// 256th; narrower, each output pixel shows the source pixel at its centre.
std::vector<Tap> axis_taps(int in, int out);

}  // namespace pc
