#include "platform/machine/program_data.h"

#include <algorithm>

namespace pc {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cells of one "| a | b |" row, trimmed, code quotes dropped.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 1;
    while (start < line.size()) {
        size_t bar = line.find('|', start);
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

}  // namespace

std::vector<std::vector<std::string>> key_table_rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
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
    if (named.empty()) return true;
    std::vector<std::string> placed;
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
        if (placed.size() <= i) {
            for (size_t j = placed.size(); j <= i; ++j) placed.push_back(names[j].fallback);
        }
        placed[i] = value;
    }
    args.insert(args.begin(), placed.begin(), placed.end());
    return true;
}

}  // namespace pc
