// SPDX-License-Identifier: MIT
#include "platform/machine/program_data.h"

#include <algorithm>
#include <cctype>

namespace pc {

namespace {

// Strips spaces only, so a tab stays. An all-space string returns early because substr would throw
// on a start of npos.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cells of one "| a | b |" row, trimmed, code quotes dropped.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    // Starts past the leading bar, which key_table_rows has already checked is there.
    size_t start = 1;
    while (start < line.size()) {
        size_t bar = line.find('|', start);
        // A cell counts only when a bar closes it: "| a | b |" gives a and b, "| a | b" gives just
        // a.
        if (bar == std::string::npos) break;
        std::string cell = trim(line.substr(start, bar - start));
        cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
        out.push_back(cell);
        start = bar + 1;
    }
    return out;
}

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
size_t columns(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A word the programs read as a switch wherever it stands, not as a
// number: "/S", "/?", "?", "-?" (a minus before a digit is a number).
bool is_switch(const std::string& a) {
    if (a.empty()) return false;
    if (a[0] == '/' || a == "?") return true;
    // "-5" and a lone "-" are plain arguments, while "-x" and "-.5" are switches. The cast is
    // needed because isdigit is undefined for negative char values.
    return a[0] == '-' && a.size() > 1 && !std::isdigit(static_cast<unsigned char>(a[1]));
}

}  // namespace

std::vector<std::vector<std::string>> key_table_rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes
        // table.size() and ends the loop.
        if (end == std::string::npos) end = table.size();
        std::string line = trim(table.substr(start, end - start));
        start = end + 1;
        if (line.size() < 2 || line[0] != '|') continue;
        if (line.find_first_not_of("|-: ") == std::string::npos) continue;  // the rule
        rows.push_back(cells(line));
    }
    return rows;
}

std::string key_table_text(const std::string& program, const std::string& table) {
    std::vector<std::vector<std::string>> rows = key_table_rows(table);
    size_t width = 0;
    for (auto& r : rows)
        if (!r.empty()) width = std::max(width, columns(r[0]));
    std::string out = "The keys of " + program + ":\n\n";
    for (auto& r : rows) {
        if (r.empty()) continue;
        std::string line = "  " + r[0];
        for (size_t i = 1; i < r.size(); ++i) {
            // The subtraction cannot wrap, as width is the maximum over these same rows. With
            // width 5, a 3-column key gets 5 - 3 + 3 = 5 spaces.
            if (i == 1)
                line += std::string(width - columns(r[0]) + 3, ' ');
            else
                line += "; ";
            line += r[i];
        }
        out += line + "\n";
    }
    return out;
}

bool place_named_arguments(const ProgramArgument* names,
                           const std::vector<std::pair<std::string, std::string>>& named,
                           std::vector<std::string>& args, std::string& error) {
    // Returning here also leaves switches where they were given; they move to the front only when
    // something is named.
    if (named.empty()) return true;
    std::vector<std::string> placed;
    std::vector<bool> taken;
    for (auto& [name, value] : named) {
        size_t i = 0;
        while (names[i].name && name != names[i].name) ++i;
        if (!names[i].name) {
            std::string known;
            for (size_t j = 0; names[j].name; ++j) known += std::string(" ") + names[j].name;
            error = "unknown option --arg-" + name + " (" +
                    (known.empty() ? "this program takes no named arguments"
                                   : "its arguments are:" + known) +
                    ")";
            return false;
        }
        // Both vectors grow together, just far enough for the highest position named so far. A
        // name given twice keeps its last value.
        if (taken.size() <= i) {
            taken.resize(i + 1, false);
            placed.resize(i + 1);
        }
        placed[i] = value;
        taken[i] = true;
    }
    std::vector<std::string> switches, plain;
    for (const std::string& a : args) (is_switch(a) ? switches : plain).push_back(a);
    // The slot only moves forward, which keeps the plain arguments in order. With the third
    // position named as 9 and plain 1 2 3, the result is 1 2 9 3.
    size_t slot = 0;
    for (const std::string& a : plain) {
        while (slot < taken.size() && taken[slot]) ++slot;
        if (slot >= taken.size()) {
            taken.push_back(true);
            placed.push_back(a);
        } else {
            placed[slot] = a;
            taken[slot] = true;
        }
    }
    // A position still free lies before the last named one, so names[j] is a real entry; those
    // appended beyond it are already taken.
    for (size_t j = 0; j < placed.size(); ++j)
        if (!taken[j]) placed[j] = names[j].fallback;
    // args is replaced only here, so an unknown name leaves it untouched.
    args = switches;
    args.insert(args.end(), placed.begin(), placed.end());
    return true;
}

}  // namespace pc
