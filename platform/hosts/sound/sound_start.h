// SPDX-License-Identifier: MIT
#pragma once
// What the machine's entry asks of the sound input before the run starts:
// the check of --audio-in, which loads a file's samples for the run, and
// --audio-in=list. Each build has its own loader and list (the native
// hosts: SDL; the page: its microphone, and the files it decodes itself).

#include <cstdio>
#include <string>

#include "platform/hosts/sound/sound_source.h"

namespace pc {

// Reads an --audio-in value and loads what it names that can be loaded now
// (a WAV file's samples). False with a one-line reason that begins with the
// value or the file.
bool check_sound_source(const std::string& text, SoundSource& out, std::string& error);

// Loads the samples of a File source at the card's rate; false with the
// reason when it cannot be read or converted, or holds no samples.
bool load_sound_file(SoundSource& file, std::string& error);

// --audio-in=list: the capture devices, one a line, the name to pass, a tab
// and what it is. Returns the exit status.
int list_sound_inputs(std::FILE* out);

}  // namespace pc
