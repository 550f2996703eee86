// SPDX-License-Identifier: MIT
#pragma once
// The 8x8 font the emulated BIOS uses to draw console text on the 320x200
// graphics screen: printable ASCII, the box-drawing and shade characters of
// code page 437 that text screens are built from, and a blank for the rest.

#include <cstdint>

namespace pc {

// Row bitmaps of one 8x8 glyph, top row first; bit 7 is the leftmost pixel.
// Always a valid pointer to 8 bytes; characters without a picture are blank.
const uint8_t* glyph8x8(uint8_t ch);

}  // namespace pc
