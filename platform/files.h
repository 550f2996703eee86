#pragma once
// Data files the programs read (the font): looked for where the program was
// started, then beside the program's own executable (the build tree), then in
// the installed data directory, found relative to the executable.

#include <cstdio>
#include <string>

namespace pc {

// Opens the named file for binary reading: from the current directory
// first, then from the executable's directory, then from the installed data
// directory beside it (EXE_DIR/../../share/mode13 by default). A name with a directory part
// is opened only as given. nullptr when neither has it (a directory of
// that name counts as nothing there).
FILE* open_data_file(const char* name);

// The directory of the running executable, without a trailing slash; empty
// when it cannot be found.
std::string executable_dir();

}  // namespace pc
