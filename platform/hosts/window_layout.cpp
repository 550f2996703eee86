/*
 * Fits a centred 4:3 rectangle into a window in whole pixels, treating negative sizes as zero.
 */
#include "platform/hosts/window_layout.h"

#include <algorithm>

namespace pc {

PictureRect window_picture_rect(int w, int h, bool whole_steps) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // 1000 x 700 gives min(3, 2) = 2: 640 x 480 at 180,110.
    int k = whole_steps ? std::min(w / 320, h / 240) : 0;
    PictureRect r;
    if (k >= 1) {
        r.w = 320 * k;
        r.h = 240 * k;
    } else if (w * 3 <= h * 4) {
        r.w = w;
        r.h = w * 3 / 4;
    } else {
        r.h = h;
        r.w = h * 4 / 3;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

}  // namespace pc
