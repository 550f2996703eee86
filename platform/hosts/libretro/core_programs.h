// SPDX-License-Identifier: MIT
#pragma once
// The ten programs the core carries: each one's entry point and what the
// build read from its keys.txt and arguments.txt (core_programs.cpp.in).

#include <string>

#include "platform/machine/program_data.h"

namespace pc::retro {

struct CoreProgram {
    const char* name;
    int (*main)(int argc, char* argv[]);
    const char* keys;  // the key table, as keys.txt has it
    const ProgramArgument* arguments;
    const ProgramSwitch* switches;
    const ArgumentChoice* choices;
};

// In the order of the suite; ends with a null name.
extern const CoreProgram kCorePrograms[];

// The program of that name, or nullptr.
inline const CoreProgram* find_program(const std::string& name) {
    for (const CoreProgram* p = kCorePrograms; p->name; ++p)
        if (name == p->name) return p;
    return nullptr;
}

}  // namespace pc::retro
