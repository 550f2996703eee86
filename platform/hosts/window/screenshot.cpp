// SPDX-License-Identifier: MIT
// The window's screenshots (screenshot.h).

#include "platform/hosts/window/screenshot.h"

#include <cstdio>

#include "platform/output/file_out.h"
#include "platform/output/image_out.h"

namespace pc {

// Picks the path first, then hands the frame's pixels and palette to write_png; a failed save ends
// in a message alone, with nothing returned, so the caller carries on either way.
void save_screenshot(const Frame& frame, const std::string& out_dir, const std::string& program) {
    std::string path = stamped_path(out_dir, program, "png");
    std::string error;
    if (write_png(path, frame.pixels, frame.dac, &error))
        std::fprintf(stderr, "%s: screenshot saved as %s\n", program.c_str(), path.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
}

}  // namespace pc
