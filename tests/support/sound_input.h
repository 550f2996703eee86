// SPDX-License-Identifier: MIT
#pragma once
// The sound card's input for the tests and benchmarks that drive the card
// (they link the platform): the machine gets a headless host of its own and
// hears an --audio-in value, checked (a file's samples loaded) as a run's
// is. The card's next conversion opens the input through the host.

#include <string>

#include "platform/devices/dsp_card.h"
#include "platform/hosts/sound/sound_start.h"
#include "platform/machine/machine.h"

namespace m13test {

// False, with the check's reason in `error`, when the value is refused.
inline bool hear(const std::string& value, std::string* error = nullptr) {
    pc::Machine& m = pc::machine();
    pc::SoundSource source;
    std::string why;
    if (!pc::check_sound_source(value, source, why)) {
        if (error) *error = why;
        return false;
    }
    m.host = pc::make_headless_host();
    m.sound_source = std::move(source);
    pc::dsp_shutdown();  // the card lets its input go
    return true;
}

}  // namespace m13test
