// SPDX-License-Identifier: MIT
#pragma once
// The seam between the terminal's display and the encoder of each kind of
// picture (picture_kind.h): every encoder turns a frame (64,000 palette
// indices and the 6-bit DAC) into the bytes that bring the terminal from
// what it shows to that frame.
//
//   kitty       the kitty graphics protocol: the frame as a zlib-compressed
//               RGB image, replaced in place by its id (kitty.h)
//   sixel       DEC sixel graphics: one colour register per DAC entry, the
//               frame at a whole scale, only the changed bands sent again
//               (sixel.h)
//   sextants    2 x 3 pixels a cell (U+1FB00 block), two colours a cell
//   quadrants   2 x 2 pixels a cell, two colours a cell
//   halfblocks  1 x 2 pixels a cell, both colours exact (the three: cell_encoder.h)

#include <cstdint>
#include <memory>
#include <string>

#include "platform/hosts/term/picture_kind.h"

namespace pc {

// The terminal's size in cells and, where it is known, in pixels, and
// what it said of its sixel images.
struct TermGeometry {
    int cols = 80, rows = 24;
    int cell_w = 0, cell_h = 0;        // pixels of one cell, 0 when unknown
    int graphic_w = 0, graphic_h = 0;  // the largest image it draws, 0 when unknown
    // Sixel colour registers stay from one image to the next once the
    // private-registers mode is reset (0: not known, 1: the mode is set,
    // 2: it is reset already).
    int private_registers = 0;
    // kitty graphics: the terminal edits an image it shows in place (frame
    // updates, a=f), keeping it whole until the edit is.
    bool kitty_frames = false;
};

class PictureEncoder {
  public:
    virtual ~PictureEncoder() = default;
    virtual PictureKind kind() const = 0;
    // A terminal of this size: the next frame is drawn in full.
    virtual void resize(const TermGeometry& g) = 0;
    // Forget what the terminal shows (a redraw in full follows).
    virtual void invalidate() = 0;
    // Appends what brings the terminal to this frame (nothing when it
    // already shows it).
    virtual void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) = 0;
    // What removes the picture's images from the terminal and restores the
    // modes it set, as things stand (the graphics kinds; the cells go with
    // the alternate screen).
    virtual std::string removal() const { return {}; }
    // Appends removal(); the terminal holds nothing of the picture after.
    virtual void remove(std::string& out) { out += removal(); }
};

// The encoder of a kind (Auto gives quadrants). truecolor: the cell kinds
// give 24-bit colours, else the nearest of the 256-colour palette.
std::unique_ptr<PictureEncoder> make_picture_encoder(PictureKind kind, bool truecolor);

}  // namespace pc
