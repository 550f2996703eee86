// SPDX-License-Identifier: MIT
#pragma once
// The frame in the kitty graphics protocol: a zlib-compressed RGB image of
// one id, replaced in place by each frame that differs.

#include <memory>

#include "platform/hosts/term/picture_encoder.h"

namespace pc {

// The largest N with which 320N x 240N fit in the whole screen (kitty, whose
// images never scroll the screen); 0 when none does or the size is unknown.
int kitty_scale(const TermGeometry& g);

std::unique_ptr<PictureEncoder> make_kitty_encoder();

}  // namespace pc
