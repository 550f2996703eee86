// SPDX-License-Identifier: MIT
#include "platform/output/video_picture.h"

#include <cstring>

namespace pc {

void draw_video_picture(const Frame& f, int scale, uint32_t* out, ptrdiff_t stride) {
    uint32_t rgb[256];
    f.rgb(rgb);
    const int w = video_width(scale), h = video_height(scale);
    int drawn = -1;  // the source row in the line above
    for (int y = 0; y < h; ++y) {
        uint32_t* line = out + y * stride;
        int row = video_source_row(y, scale);
        if (row == drawn) {
            std::memcpy(line, line - stride, size_t(w) * sizeof *line);
            continue;
        }
        const uint8_t* src = f.pixels + row * kScreenW;
        for (int x = 0; x < kScreenW; ++x)
            for (int k = 0; k < scale; ++k) line[x * scale + k] = rgb[src[x]];
        drawn = row;
    }
}

}  // namespace pc
