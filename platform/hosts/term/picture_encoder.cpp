// SPDX-License-Identifier: MIT
// The encoder for each kind of picture (picture_encoder.h).

#include "platform/hosts/term/picture_encoder.h"

#include "platform/hosts/term/cell_encoder.h"
#include "platform/hosts/term/kitty.h"
#include "platform/hosts/term/sixel.h"

namespace pc {

// Picks the encoder by kind and hands its ownership to the caller; truecolor reaches the cell
// encoders alone.
std::unique_ptr<PictureEncoder> make_picture_encoder(PictureKind kind, bool truecolor) {
    switch (kind) {
        case PictureKind::Kitty:
            return make_kitty_encoder();
        case PictureKind::Sixel:
            return make_sixel_encoder();
        // Resolved here, so the cell encoder is handed a concrete kind, not Auto.
        case PictureKind::Auto:
            return make_cell_encoder(PictureKind::Quadrants, truecolor);
        case PictureKind::Sextants:
        case PictureKind::Quadrants:
        case PictureKind::Halfblocks:
            // These share the call below, kind unchanged; without a default, compilers can warn of
            // an unhandled enumerator.
            break;
    }
    return make_cell_encoder(kind, truecolor);
}

}  // namespace pc
