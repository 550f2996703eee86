// SPDX-License-Identifier: MIT
#pragma once
// Whether a GPU would scale the picture: the window's choice between its
// two ways of presenting (present_path.h) asks this when left to itself.

#include <string>

namespace pc {

// False where the machine has no GPU device at all (GL is then not even
// loaded, which saves its memory and its start-up), or where the GL that a
// window gets is a software one. `why` says what was found. SDL's video
// must be started.
bool gpu_present(std::string& why);

}  // namespace pc
