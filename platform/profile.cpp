#include "platform/profile.h"

#include <iterator>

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
    {"worms", 2000, 500, 1000, 5000, "to be calibrated"},
    {"sandfall", 2000, 500, 1000, 5000, "to be calibrated"},
    {"crosswarp", 2000, 500, 1000, 5000, "to be calibrated"},
    {"bounce3d", 2000, 500, 1000, 5000, "to be calibrated"},
    {"glowbugs", 2000, 500, 1000, 5000, "to be calibrated"},
    {"cinders", 2000, 500, 1000, 5000, "to be calibrated"},
    {"snow", 2000, 500, 1000, 5000, "to be calibrated"},
    {"puddle", 2000, 500, 1000, 5000, "to be calibrated"},
    {"voidglide", 2000, 500, 1000, 5000, "to be calibrated"},
};

}  // namespace

const Profile& profile_for(const std::string& program) {
    for (const auto& p : kProfiles)
        if (program == p.program) return p;
    return kProfiles[0];
}

const Profile* profiles_begin() {
    return std::begin(kProfiles);
}
const Profile* profiles_end() {
    return std::end(kProfiles);
}

}  // namespace pc
