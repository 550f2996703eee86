#pragma once
// What the build compiles into each program from the files beside its code:
// its key table (PROGRAM/keys.txt, the table the README shows) and the names
// of its arguments (PROGRAM/arguments.txt), which let a settings dialog set
// one argument by name (--arg-NAME=VALUE) where the program reads them by
// position.

#include <string>
#include <utility>
#include <vector>

namespace pc {

struct ArgumentName {
    const char* name;
    const char* fallback;  // the program's default, put in a gap before a named one
};

// Defined in the source the build generates for each program; the list ends
// with a null name.
extern const char* const program_key_table;
extern const ArgumentName program_arguments[];

// The key table, a Markdown table ("| key | effect |" rows, a "|---|" rule
// under the heading), as aligned plain text for the terminal: the heading,
// then a row a key, code quotes dropped.
std::string key_table_text(const std::string& program, const std::string& table);

// The program's arguments from named ones: positions 1.. up to the last one
// named, gaps taking their fallback, then the plain arguments. False with
// the error when a name is none of the program's.
bool place_named_arguments(const ArgumentName* names,
                           const std::vector<std::pair<std::string, std::string>>& named,
                           std::vector<std::string>& args, std::string& error);

}  // namespace pc
