// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/content.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pc::retro {

namespace {

// An empty word is false: w[0] then reads the terminating null, and i equals the size. A sign
// alone is false too. The size of the number is not checked, so a long run of digits passes.
bool is_integer(const std::string& w) {
    size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
    if (i == w.size()) return false;
    for (; i < w.size(); ++i)
        if (!std::isdigit(uint8_t(w[i]))) return false;
    return true;
}

bool same_switch(const std::string& word, const char* text) {
    // Equal lengths come first, so that the loop stays inside `text`.
    if (word.size() != std::strlen(text)) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(uint8_t(word[i])) != std::toupper(uint8_t(text[i]))) return false;
    return true;
}

}  // namespace

// Quoted and bare pieces that touch join into one word: --input='t900 key Up' comes out as a
// single word without its quotes. in_word is kept apart from word.empty() so that '' still yields
// an empty word.
bool split_words(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < line.size()) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (in_word) out.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // On this failure `out` already holds the words before the open quote.
    if (quote) return false;
    if (in_word) out.push_back(word);
    return true;
}

bool parse_content_line(const std::string& line, RunChoice& out, std::string& error) {
    std::vector<std::string> words;
    if (!split_words(line, words)) {
        error = "a quote is not closed";
        return false;
    }
    if (words.empty()) {
        error =
            "it is empty (it should hold a program and its arguments, such as \"fireworks 5 90\")";
        return false;
    }
    // On an unknown name out.program is left null and out.words is untouched.
    out.program = find_program(words[0]);
    if (!out.program) {
        std::string names;
        for (const CoreProgram* p = kCorePrograms; p->name; ++p)
            names += std::string(names.empty() ? "" : ", ") + p->name;
        error = "\"" + words[0] + "\" is no program of the core (" + names + ")";
        return false;
    }
    // The words are only stored here. start_run first parses the machine options out of them, then
    // hands the rest to check_program_arguments.
    out.words.assign(words.begin() + 1, words.end());
    return true;
}

bool read_content(const std::string& path, RunChoice& out, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Tested before opening, since opening a pipe could wait for a writer.
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file also
    // enters this branch; its size of 0 lets it through to the parser's message.
    if (!in || !(text << in.rdbuf())) {
        // An empty file reads nothing: that is said below.
        if (!in || st.st_size > 0) {
            error = path + ": cannot be read";
            return false;
        }
    }
    std::string all = text.str();
    if (all.find('\0') != std::string::npos) {
        error = path + ": not a text file";
        return false;
    }
    // The first line that holds anything.
    std::string line;
    // Later lines are ignored. If every line is blank, `line` is blank when the loop ends, and
    // parse_content_line reports it as empty.
    std::istringstream lines(all);
    while (std::getline(lines, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) break;
    if (!parse_content_line(line, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Arguments are judged by kind and count, not by value or place: switches may stand anywhere and
// repeat, while each integer uses up one of the program's numbers. With two numbers, "5 90 7"
// fails at "7".
bool check_program_arguments(const CoreProgram& p, const std::vector<std::string>& args,
                             std::string& error) {
    // Both tables end with an entry whose name is null, which is what stops the counting.
    size_t numbers = 0, switches = 0;
    while (p.arguments[numbers].name) ++numbers;
    while (p.switches[switches].name) ++switches;
    size_t numbers_seen = 0;
    for (const std::string& a : args) {
        bool is_switch = false;
        for (size_t s = 0; s < switches; ++s) {
            // The help switch also comes as "-?" and "?", as the programs
            // read it.
            bool help = std::strcmp(p.switches[s].text, "/?") == 0;
            if (same_switch(a, p.switches[s].text) || (help && (a == "-?" || a == "?")))
                is_switch = true;
        }
        if (is_switch) continue;
        // An integer beyond the last number is not skipped; it falls through to the messages
        // below.
        if (!a.empty() && is_integer(a) && numbers_seen < numbers) {
            ++numbers_seen;
            continue;
        }
        if (numbers + switches == 0) {
            error = std::string(p.name) + " takes no arguments (\"" + a + "\")";
        } else if (!a.empty() && is_integer(a)) {
            error = std::string(p.name) + " takes at most " + std::to_string(numbers) + " number" +
                    (numbers == 1 ? "" : "s") + " (\"" + a + "\" is one more)";
        } else {
            std::string takes;
            for (size_t i = 0; i < numbers; ++i) takes += std::string(" ") + p.arguments[i].name;
            for (size_t s = 0; s < switches; ++s) takes += std::string(" ") + p.switches[s].text;
            // Each name was added with a blank before it, and substr(1) drops the first. `takes`
            // cannot be empty here, because a program with neither numbers nor switches was
            // answered above.
            error = std::string(p.name) + ": \"" + a + "\" is not an argument it takes (" +
                    takes.substr(1) + ")";
        }
        return false;
    }
    return true;
}

}  // namespace pc::retro
