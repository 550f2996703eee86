// SPDX-License-Identifier: MIT
#pragma once
// The frame in DEC sixel graphics: one colour register per DAC entry, the
// frame at a whole scale, and, from frame to frame, only the strips of cell
// rows whose pixels changed sent again.

#include <memory>

#include "platform/hosts/term/picture_encoder.h"

namespace pc {

// The sixel picture's whole scale for a terminal: the largest N with which
// 320N x 240N pixels fit in all rows but the last (so that the image never
// reaches the bottom line and the screen never scrolls); 0 when not even
// N = 1 fits or the cell size is unknown.
int sixel_scale(const TermGeometry& g);

std::unique_ptr<PictureEncoder> make_sixel_encoder();

}  // namespace pc
