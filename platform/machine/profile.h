// SPDX-License-Identifier: MIT
#pragma once
// The cost profile of the period PC the machine models, one row per program.

#include <string>

namespace pc {

struct Profile {
    const char* program;
    // Nanoseconds charged for:
    double pixel_ns;  // one put_pixel/get_pixel call of the program, with the
                      // program's own arithmetic per drawn object around it
    double vram_ns;   // one byte of block video-memory traffic (fills, copies)
    double port_ns;   // one I/O port access
    double poll_ns;   // one keyboard poll, with the program's per-frame work
    const char* why;  // what the row models
};

const Profile& profile_for(const std::string& program);

}  // namespace pc
