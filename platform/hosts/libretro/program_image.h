// SPDX-License-Identifier: MIT
#pragma once
// The programs' and the toolkit's writable data (their tables, the random
// generator, the screen pointers) as it was before any program ran. The
// build puts that data in sections of its own (libretro.cmake); a run
// starts from it, as a program loaded afresh by DOS would, so that every
// run in one process is the run a fresh process makes.

namespace pc::retro {

// The first call keeps the data as it is; every later one puts it back.
void restore_program_image();

}  // namespace pc::retro
