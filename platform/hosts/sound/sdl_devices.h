// SPDX-License-Identifier: MIT
#pragma once
// The native hosts' own sound inputs, through SDL: the capture devices (the
// sound server's sources among them) and a file played to the user while
// the card samples it.

#include <SDL.h>

#include "platform/hosts/sound/sound_source.h"

namespace pc {

class SdlSoundDevices final : public SoundDevices {
  public:
    // A capture device (capture.cpp); one that cannot be opened is silence,
    // said once, and tried again once a second.
    std::unique_ptr<SoundInput> capture(const std::string& name) override;
    // The file played through the default output (played_file.cpp); without
    // one it is sampled unheard, said once.
    std::unique_ptr<SoundInput> play(const SoundSource& file) override;
};

// What the card's input is captured as: unsigned 8-bit mono at its rate.
SDL_AudioSpec capture_format();

}  // namespace pc
