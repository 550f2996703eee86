// SPDX-License-Identifier: MIT
#pragma once
// What the build compiles into each program from the files beside its code:
// its key table (PROGRAM/keys.txt, the table the README shows) and its
// arguments (PROGRAM/arguments.txt: names, defaults, ranges and labels),
// which let a settings dialog set one argument by name (--arg-NAME=VALUE)
// where the program reads them by position.

#include <string>
#include <utility>
#include <vector>

namespace pc {

// A number the program reads by its position on the command line.
struct ProgramArgument {
    const char* name;
    const char* fallback;  // the program's default, put in a gap before a named one
    int low, high;         // the values it takes as they are
    const char* label;     // what it sets, in plain words
};

// A switch the program takes ("/S"), and what it does.
struct ProgramSwitch {
    const char* name;
    const char* text;
    const char* label;
};

// What one value of an argument shows (snow's patterns).
struct ArgumentChoice {
    const char* argument;
    int value;
    const char* label;
};

// Defined in the source the build generates for each program; each list
// ends with a null name.
extern const char* const program_key_table;
extern const ProgramArgument program_arguments[];
extern const ProgramSwitch program_switches[];
extern const ArgumentChoice program_choices[];

// The rows of a key table (a Markdown table: "| key | effect |" rows, a
// "|---|" rule under the heading), the heading first: the cells of each,
// trimmed, code quotes dropped.
std::vector<std::vector<std::string>> key_table_rows(const std::string& table);

// The key table, a Markdown table ("| key | effect |" rows, a "|---|" rule
// under the heading), as aligned plain text for the terminal: the heading,
// then a row a key, code quotes dropped.
std::string key_table_text(const std::string& program, const std::string& table);

// The program's arguments from named ones and the plain ones given with
// them: each named one at its position, the plain numbers in the positions
// left free (in their order, after the last named one where there are more),
// gaps before the last named one taking their fallback; switches ("/S",
// "/?", "-?") first, in their order, where every program looks for them.
// Without named ones the arguments stay as given. False with the error when
// a name is none of the program's.
bool place_named_arguments(const ProgramArgument* names,
                           const std::vector<std::pair<std::string, std::string>>& named,
                           std::vector<std::string>& args, std::string& error);

}  // namespace pc
