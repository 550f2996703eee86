// SPDX-License-Identifier: MIT
#pragma once
// The picture of a video recording: 320 x 200 at the CRT's 4:3 in whole
// output pixels, 320 N x 240 N for a scale N. Every source column is N
// pixels wide; the 200 rows are spread evenly over the 240 N lines, output
// line y showing source row y * 200 / (240 N), so each row is as tall as
// the 4:3 shape makes it, to the whole line (at N = 2 rows of 3 and 2 lines
// take turns; at N = 5 every row is 6). No pixel is blended: the colours of
// the picture are the colours of the frame, exactly.

#include <cstddef>
#include <cstdint>

#include "platform/output/frame.h"

namespace pc {

inline int video_width(int scale) {
    return kScreenW * scale;
}
inline int video_height(int scale) {
    return kScreenH * 6 / 5 * scale;
}
// The source row that output line y shows.
inline int video_source_row(int y, int scale) {
    return y * kScreenH / video_height(scale);
}

// Draws the frame as 0x00RRGGBB words, `stride` words from one line to the
// next.
void draw_video_picture(const Frame& f, int scale, uint32_t* out, ptrdiff_t stride);

}  // namespace pc
