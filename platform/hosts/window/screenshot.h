// SPDX-License-Identifier: MIT
#pragma once
// F12 in the window: the frame on show saved as
// PROGRAM-YYYYMMDD-HHMMSS-N.png in the --out directory, N the first number
// not taken, so that several presses in one second keep every picture.

#include <string>

#include "platform/output/frame.h"

namespace pc {

// Says on standard error where the picture went, or why it did not.
void save_screenshot(const Frame& frame, const std::string& out_dir, const std::string& program);

}  // namespace pc
