// SPDX-License-Identifier: MIT
#pragma once
// The shapes of cell a picture can be drawn in, one row of a table each:
// how many pixels a cell holds, their glyphs, how a cell's pixels are
// sampled from the frame and how its two colours are chosen.
//
//   halfblocks  1 x 2: the upper and lower half block; both colours exact
//   quadrants   2 x 2: the quadrant blocks; the two that keep the most
//   sextants    2 x 3: the sextants of U+1FB00; the two that keep the most

#include <cstdint>
#include <string>

#include "platform/hosts/term/picture_kind.h"

namespace pc {

// How a cell's colours are chosen from its pixels.
enum class CellColours {
    Exact,    // a cell of two pixels: each its own colour
    BestTwo,  // pick_two_colours
};

struct CellShape {
    PictureKind kind;
    int gw, gh;  // pixels a cell: across, down
    // A grid pixel covering several of the frame's shows the brightest,
    // by 30 r + 59 g + 11 b in steps of this: 1 tells every shade apart;
    // 100 is a 0..255 brightness, under which near shades tie and the
    // first of the area wins.
    int brightness_step;
    CellColours colours;
    // The glyph of each pattern: bit (y * gw + x) set where the pixel takes
    // the foreground; pattern 0 is the blank.
    const char32_t* glyphs;
};

// The shape of a cell kind (sextants, quadrants, halfblocks); nullptr for
// the others.
const CellShape* cell_shape(PictureKind kind);

// The UTF-8 of the glyph of a GW x GH shape for a pattern (bits as above);
// empty for the blank and for a shape there is none of.
std::string block_glyph(int gw, int gh, unsigned pattern);

// The two of a cell's n colours (0xRRGGBB) that keep the most of it: the
// pair of the cell's own colours for which the pixels, each shown in the
// nearer of the two, differ least from the cell. Brighter pixels weigh
// more, so a single spark on black keeps its colour. pattern gets bit i set
// where pixel i takes `a`.
void pick_two_colours(const uint32_t* colours, int n, uint32_t& a, uint32_t& b, unsigned& pattern);

}  // namespace pc
