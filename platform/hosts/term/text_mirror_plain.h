// SPDX-License-Identifier: MIT
#pragma once
// The text screen written plainly, for standard output that is no terminal
// (a pipe, a file): each line of a page in UTF-8, trailing blanks trimmed, no
// escape sequences.

#include <cstdio>
#include <memory>

#include "platform/devices/text_screen.h"

namespace pc {

// Rows that scroll off the top are written as they leave, the rest when the
// page ends, and the rows above the cursor when the program waits for a key.
// Writes to the given stream.
std::unique_ptr<TextMirror> make_plain_mirror(std::FILE* out);

}  // namespace pc
