// SPDX-License-Identifier: MIT
#pragma once
// The picture scaled by our own code into a 32-bit pixel buffer (a window's
// surface), for where there is no GPU to scale it: each source row is
// scaled across once, output rows are copies of those lines or blends of two
// neighbours (layout.h), and only the runs of pixels whose source changed
// are drawn again, each output pixel once, and sent as the rectangles they
// make.

#include <cstdint>
#include <vector>

#include "platform/hosts/window/layout.h"
#include "platform/output/frame.h"

namespace pc {

class PictureScaler {
  public:
    // The window is w x h pixels of 32 bits with 8-bit red, green and blue
    // at these bit positions; the picture goes where `layout` puts it.
    void configure(const PictureLayout& layout, int w, int h, int red_shift, int green_shift,
                   int blue_shift);
    // Draws what changed in `frame` since the last draw (all of it, bars
    // included, after configure or with `all`) and adds the rows drawn to
    // `changed` as rectangles.
    void draw(const Frame& frame, uint32_t* pixels, int pitch_bytes, bool all,
              std::vector<PictureRect>& changed);

    const PictureLayout& layout() const { return layout_; }

  private:
    // Output columns [c0, c1) of a source row's line.
    void make_line(const uint8_t* src, uint32_t* line, int c0, int c1) const;

    struct Span {
        int c0, c1;  // output columns
    };
    // The rectangles to send for what was drawn, runs joined where that
    // takes in at most `join` pixels more.
    void rectangles(std::vector<PictureRect>& changed, long join);

    PictureLayout layout_;
    int w_ = 0, h_ = 0;
    int shift_[3] = {16, 8, 0};
    std::vector<Tap> cols_, rows_;
    // The output columns that source column s shows in: [col_begin_[s],
    // col_end_[s]); the output rows that source row s shows in (its own and
    // the blended ones at its edges): [row_first_[s], row_end_[s]).
    std::vector<int> col_begin_, col_end_, row_first_, row_end_;
    std::vector<Span> spans_[kScreenH];  // what changed in each source row
    std::vector<uint32_t> lines_;        // each source row scaled across: 200 x rect.w
    std::vector<Span> joined_, band_spans_;
    std::vector<PictureRect> open_, next_open_;
    uint32_t lut_[256] = {};
    uint8_t last_pixels_[kScreenW * kScreenH] = {};
    uint8_t last_dac_[256][3] = {};
    bool configured_ = false, drawn_ = false;
};

}  // namespace pc
