// SPDX-License-Identifier: MIT
#pragma once
// The frame drawn in character cells of one shape (cell_shapes.h): the
// picture at 4:3, centred, each cell two colours and a glyph, only the cells
// that changed rewritten.

#include <memory>

#include "platform/hosts/term/picture_encoder.h"

namespace pc {

// Where the picture sits in a terminal of cols x rows cells. A cell is taken
// as twice as tall as wide, so the picture's pixels are square and its
// width in cells is 8/3 of its height.
struct TermLayout {
    int cols = 0, rows = 0;     // the terminal
    int width = 0, height = 0;  // the picture, in cells
    int left = 0, top = 0;      // 0-based cell of its upper left corner
};
TermLayout fit_picture(int cols, int rows);

// The encoder of a cell kind (sextants, quadrants, halfblocks). truecolor:
// 24-bit colours, else the nearest of the 256-colour palette.
std::unique_ptr<PictureEncoder> make_cell_encoder(PictureKind kind, bool truecolor);

}  // namespace pc
