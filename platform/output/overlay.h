#pragma once
// Text drawn over a frame, for the machine's own messages on the picture
// (the program's keys on F1): a dark box of 8 x 8 text in the middle of the
// frame, in two palette entries the frame hardly uses, set to black and
// white so that the box reads the same under any palette.

#include <string>

#include "platform/output/frame.h"

namespace pc {

// `out` is `in` with the text box drawn over it; lines longer than the
// frame's 40 columns are wrapped. `out.serial` is `in.serial`.
void draw_text_box(const Frame& in, const std::string& text, Frame& out);

}  // namespace pc
