// SPDX-License-Identifier: MIT
#pragma once
// Text drawn over a frame, for the machine's own messages on the picture,
// in 8 x 8 text: the program's keys on F1 (a dark box in the middle), a
// notice (the same box in one line at the top) and the frame-rate line
// (white lines at the bottom left, straight over the picture). Colours
// come from palette entries the frame hardly uses, set to what the text
// needs, so that it reads the same under any palette.

#include <string>

#include "platform/output/frame.h"

namespace pc {

// `out` is `in` with the text box drawn over it; lines longer than the
// frame's 40 columns are wrapped. `out.serial` is `in.serial`.
void draw_text_box(const Frame& in, const std::string& text, Frame& out);

// A one-line notice in a box at the top of the frame, cut to fit.
void draw_notice(Frame& frame, const std::string& line);

// White lines at the bottom left, the last one 5 pixels above the bottom,
// 4 pixels from the left edge, 10 pixels apart.
void draw_corner_lines(Frame& frame, const std::string& text);

}  // namespace pc
