// SPDX-License-Identifier: MIT
#pragma once
// The core's content: a one-line text file, NAME.m13, holding a program and
// its command line as a shell would split it ("fireworks 5 90",
// "glowbugs 4 --audio-in=sine:440 --input='t900 key Up'"), machine options
// included.

#include <string>
#include <vector>

#include "platform/hosts/libretro/core_programs.h"

namespace pc::retro {

struct RunChoice {
    const CoreProgram* program = nullptr;
    std::vector<std::string> words;  // the command line after the program's name
};

// Reads the content file. False with one line saying why: it cannot be
// read, it is empty, it names no program of the core.
bool read_content(const std::string& path, RunChoice& out, std::string& error);
// The same for the line itself.
bool parse_content_line(const std::string& line, RunChoice& out, std::string& error);

// Words split as a shell splits them: blanks between, '...' and "..."
// quoting, a backslash taking the next character as it is. False when a
// quote is left open.
bool split_words(const std::string& line, std::vector<std::string>& out);

// The program's own arguments are ones it reads: numbers where it reads
// numbers, its switches, no more than it takes. False with one line naming
// the first that is not.
bool check_program_arguments(const CoreProgram& p, const std::vector<std::string>& args,
                             std::string& error);

}  // namespace pc::retro
