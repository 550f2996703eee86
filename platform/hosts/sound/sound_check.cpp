// SPDX-License-Identifier: MIT
// The check of --audio-in before the run, the same in every build.

#include "platform/hosts/sound/sound_start.h"

namespace pc {

bool check_sound_source(const std::string& text, SoundSource& out, std::string& error) {
    if (!parse_sound_source(text, out, error)) {
        error = text + ": " + error;
        return false;
    }
    if (out.kind != SoundSource::File) return true;
    std::string why;
    if (!load_sound_file(out, why)) {
        error = out.name + ": " + why;
        return false;
    }
    return true;
}

}  // namespace pc
