// SPDX-License-Identifier: MIT
#pragma once
// The checks of the machine's options that every run makes before it
// starts, whichever host it is shown on: the process entry's and the
// libretro core's.

#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/program_data.h"

namespace pc {

// Every check of the options, in one pass before anything runs. What a
// check takes in is handed to the run: the program's arguments by name in
// their places (`arguments` names them), the sound input's source (a WAV's
// samples), the text screen to start on, the recording's file. False with
// the one line that says what is wrong.
bool check_options(Machine& m, const ProgramArgument* arguments, std::vector<std::string>& args,
                   std::string& error);

}  // namespace pc
