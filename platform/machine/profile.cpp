// SPDX-License-Identifier: MIT
#include "platform/machine/profile.h"

namespace pc {

namespace {

// The period machine: a 386-class PC with an ISA VGA card. Memory and port
// traffic cost the same for every program; the pixel and poll prices carry
// each program's own arithmetic, which the platform cannot see, so that every
// program keeps the pace it had on that machine. The README shows this table.
constexpr Profile kProfiles[] = {
    // program     pixel_ns  vram_ns port_ns  poll_ns   why
    {"default", 2000, 500, 1000, 5000, "toolkit calls and memory traffic only"},
    {"fireworks", 50000, 500, 1000, 28000000,
     "software floating point per spark; a burst lives about 1.5 s"},
    {"worms", 240000, 500, 1000, 1600000,
     "software floating point per segment and per head; a head moves about 65 px/s"},
    {"sandfall", 50000, 500, 1000, 3800000,
     "software floating point per grain update; a grain falls top to floor in about 1 s"},
    {"crosswarp", 1000, 500, 1000, 3000000,
     "two projections per star each frame; five pixels a cross; a star flies in about 1.7 s"},
    {"bounce3d", 150000, 500, 1000, 500000,
     "software floating point per particle (motion, two projections); an arc takes about 1 s"},
    {"glowbugs", 800, 500, 1000, 500000,
     "a fade-pass pixel with its averaging; 36 random draws a frame: ~38 frames/s"},
    {"cinders", 800, 500, 1000, 800000,
     "the same fade pass; 317 DSP conversions and their sums a frame: ~18 frames/s"},
    {"snow", 4000, 500, 1000, 20000,
     "16-bit arithmetic per flake read; a flake falls the screen in 4.3 s, 12 s at 2500 flakes"},
    {"puddle", 1050, 500, 1000, 1000000,
     "about ten video-memory reads and writes per molecule; 3,840 run at 23..34 frames/s"},
    {"voidglide", 2000, 500, 1000, 3000000,
     "two projections per star each frame; a star flies in about 1.6 s"},
};

}  // namespace

const Profile& profile_for(const std::string& program) {
    for (const auto& p : kProfiles)
        if (program == p.program) return p;
    return kProfiles[0];
}

}  // namespace pc
