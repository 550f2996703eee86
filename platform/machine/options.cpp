// SPDX-License-Identifier: MIT
#include "platform/machine/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/devices/bios_keys.h"

namespace pc {

namespace {

// Blanks between the fields of an event: any run of spaces and tabs (and
// the carriage returns of a file written with CR LF lines).
constexpr const char* kBlanks = " \t\r";

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// Takes the first field off `rest` (blanks before it and after it go too).
std::string take_field(std::string& rest) {
    size_t b = rest.find_first_not_of(kBlanks);
    if (b == std::string::npos) {
        rest.clear();
        return "";
    }
    size_t e = rest.find_first_of(kBlanks, b);
    std::string field = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
    size_t next = e == std::string::npos ? std::string::npos : rest.find_first_not_of(kBlanks, e);
    rest = next == std::string::npos ? "" : rest.substr(next);
    return field;
}

// The value of an option given as @FILE: the file's contents. Only a
// regular file of a sane size is read, so that a device or a pipe cannot
// hold up the start.
bool read_value_file(const std::string& path, std::string& out, std::string& error) {
    constexpr long long kLimit = 64ll << 20;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kLimit) {
        error = "cannot read " + path + ": not a regular file of at most 64 MiB";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() <= size_t(kLimit))
        out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) error = "cannot read " + path;
    return ok;
}

// An option's value as given, or the contents of the file for @FILE.
bool option_value(const std::string& v, std::string& out, std::string& error) {
    if (v.size() > 1 && v[0] == '@') return read_value_file(v.substr(1), out, error);
    out = v;
    return true;
}

// The N of pN: the first poll is 1.
constexpr NumberRange kPollNumbers{.low = 1, .high = kLargestWhole, .whole = true};
// The MS of tMS.
constexpr NumberRange kMilliseconds{.low = 0};
// Mouse motion of one event: what the driver's 16-bit counters take at once.
constexpr NumberRange kMickeys{.low = -32767, .high = 32767, .whole = true};

}  // namespace

bool parse_number(std::string_view text, const NumberRange& range, double& out) {
    std::string s(text);
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v =
        range.whole ? double(std::strtoll(s.c_str(), &end, 10)) : std::strtod(s.c_str(), &end);
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    if (v < range.low || v > range.high || (range.low_open && v == range.low)) return false;
    out = v;
    return true;
}

bool parse_window_id(const std::string& text, uint64_t& id) {
    std::string t = trim(text);
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t = t.substr(2);
    }
    if (t.empty() || t[0] == '-' || t[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(t.c_str(), &end, base);
    // X resource ids are 29 bits; 0 is no window.
    if (errno != 0 || *end != '\0' || v == 0 || v > 0x1FFFFFFFull) return false;
    id = v;
    return true;
}

bool key_word_for_name(const std::string& name, uint16_t& word) {
    return bios_key::for_name(name, word);
}

bool parse_when(const std::string& raw, When& out) {
    std::string text = trim(raw);
    if (text.size() < 2) return false;
    if (text[0] == 'p') {
        double n = 0;
        if (!parse_number(text.substr(1), kPollNumbers, n)) return false;
        out.kind = When::Poll;
        out.poll = uint64_t(n);
    } else if (text[0] == 't') {
        double ms = 0;
        if (!parse_number(text.substr(1), kMilliseconds, ms)) return false;
        out.kind = When::Time;
        out.ms = ms;
    } else {
        return false;
    }
    out.text = text;
    return true;
}

bool parse_events(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
    // Events are separated by ';' (or, as in a file, by line ends).
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) end = text.size();
        std::string item = trim(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) {
            if (end >= text.size()) break;
            continue;
        }
        std::string rest = item;
        std::string moment = take_field(rest);
        if (rest.empty()) {
            error = "event \"" + item + "\" has no action";
            return false;
        }
        InputEvent ev;
        if (!parse_when(moment, ev.when)) {
            error = "event \"" + item + "\": moment must be pN or tMS";
            return false;
        }
        std::string verb = take_field(rest);
        // The argument: for text the rest as it stands (inner blanks kept),
        // for the others fields between runs of blanks.
        std::string arg = rest;
        if (verb == "key") {
            ev.action = InputEvent::Key;
            if (!key_word_for_name(arg, ev.key)) {
                error = "event \"" + item + "\": unknown key \"" + arg + "\"";
                return false;
            }
        } else if (verb == "text") {
            ev.action = InputEvent::Text;
            ev.text = arg;
            if (arg.empty()) {
                error = "event \"" + item + "\": text needs a string";
                return false;
            }
        } else if (verb == "mouse") {
            ev.action = InputEvent::Mouse;
            double dx = 0, dy = 0;
            std::string a = arg;
            std::string x = take_field(a), y = take_field(a);
            if (!a.empty() || !parse_number(x, kMickeys, dx) || !parse_number(y, kMickeys, dy)) {
                error = "event \"" + item + "\": mouse needs DX DY in mickeys";
                return false;
            }
            ev.dx = int(dx);
            ev.dy = int(dy);
        } else if (verb == "button") {
            ev.action = InputEvent::Button;
            std::string a = arg;
            std::string which = take_field(a);
            std::string state = take_field(a);
            if (which == "left")
                ev.button = 0;
            else if (which == "middle")
                ev.button = 1;
            else if (which == "right")
                ev.button = 2;
            else
                which.clear();
            if (which.empty() || !a.empty() || (state != "down" && state != "up")) {
                error = "event \"" + item + "\": button needs left|middle|right down|up";
                return false;
            }
            ev.down = state == "down";
        } else {
            error = "event \"" + item + "\": unknown action \"" + verb + "\"";
            return false;
        }
        out.push_back(ev);
        if (end >= text.size()) break;
    }
    return true;
}

namespace {

// An option's value as read, before it goes to its member.
struct Value {
    int choice = 1;  // Flag, Choice: the enumerator (1 is true)
    double number = 0;
    std::string text;  // Text, Path, a choice's name; Named: the value
    std::string name;  // Named: the argument's name
    std::vector<When> moments;
    std::vector<InputEvent> events;
};

void assign(bool& member, const Value& v) {
    member = v.choice != 0;
}
template <class E>
requires std::is_enum_v<E>
void assign(E& member, const Value& v) {
    member = E(v.choice);
}
void assign(int& member, const Value& v) {
    member = int(v.number);
}
void assign(int64_t& member, const Value& v) {
    member = int64_t(v.number);
}
void assign(double& member, const Value& v) {
    member = v.number;
}
void assign(std::string& member, const Value& v) {
    member = v.text;
}
// Lists grow with each option that adds to them.
void assign(std::vector<When>& member, const Value& v) {
    member.insert(member.end(), v.moments.begin(), v.moments.end());
}
void assign(std::vector<InputEvent>& member, const Value& v) {
    member.insert(member.end(), v.events.begin(), v.events.end());
}
void assign(std::vector<NamedArgument>& member, const Value& v) {
    member.emplace_back(v.name, v.text);
}

void store(const OptionRow& row, const Value& v, Options& o) {
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>) assign(o.*member, v);
        },
        row.to);
    if (row.given) o.*row.given = true;
}

// WHEN,... or @FILE, where the moments may also stand on lines of their own.
std::string read_moments(const std::string& given, std::vector<When>& out) {
    std::string value, error;
    if (!option_value(given, value, error)) return ": " + error;
    bool from_file = given[0] == '@';
    size_t s = 0;
    while (s <= value.size()) {
        size_t e = value.find_first_of(from_file ? ",\n" : ",", s);
        if (e == std::string::npos) e = value.size();
        std::string moment = value.substr(s, e - s);
        s = e + 1;
        if (from_file && trim(moment).empty()) continue;
        When w;
        if (!parse_when(moment, w)) return ": \"" + moment + "\" is not pN or tMS";
        out.push_back(w);
    }
    return {};
}

// " needs a, b or c"
std::string needs_one_of(std::span<const OptionChoice> choices) {
    std::string out = " needs ";
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) out += i + 1 == choices.size() ? " or " : ", ";
        out += choices[i].name;
    }
    return out;
}

// Reads the value of the row's kind into `v`. Empty on success, else the
// reason, which follows the option's name: one that says what the option
// needs (beginning with a blank) is followed by the argument as given, one
// that quotes the value (beginning with ':') is not.
std::string read_value(const OptionRow& row, const std::string& given, Value& v) {
    switch (row.kind) {
        case OptionKind::Flag:
            v.choice = row.flag;
            return {};
        case OptionKind::Number:
            if (!row.word.empty() && given == row.word) {
                v.number = row.word_value;
                return {};
            }
            if (!parse_number(given, row.range, v.number))
                return " needs " + std::string(row.needs);
            return {};
        case OptionKind::Choice:
            for (const OptionChoice& c : row.choices) {
                if (given == c.name) {
                    v.choice = c.value;
                    v.text = given;
                    return {};
                }
            }
            return needs_one_of(row.choices);
        case OptionKind::Text:
            if (row.valid && !row.valid(given)) return " needs " + std::string(row.needs);
            v.text = given;
            return {};
        case OptionKind::Path:
        case OptionKind::Named:
            v.text = given;
            return {};
        case OptionKind::Moments:
            return read_moments(given, v.moments);
        case OptionKind::Events: {
            std::string events, error;
            if (!option_value(given, events, error) || !parse_events(events, v.events, error))
                return ": " + error;
            return {};
        }
    }
    return {};
}

// The row a word names (its part before '='): the row's name or alias, or
// for a Named row its prefix and a name after it; nullptr for none.
const OptionRow* find_row(std::span<const OptionRow> rows, std::string_view name) {
    for (const OptionRow& row : rows) {
        bool named = row.kind == OptionKind::Named;
        if (named ? name.size() > row.name.size() && name.starts_with(row.name) : name == row.name)
            return &row;
        if (!row.alias.empty() && name == row.alias) return &row;
    }
    return nullptr;
}

// A word that is an option of its own, never the value of the one before.
bool is_option_word(std::span<const OptionRow> rows, std::string_view word) {
    return word.starts_with("--") ||
           (word.starts_with("-") && find_row(rows, word.substr(0, word.find('='))));
}

// What an option's row looks like in --help: "--scale=N", "--speed=X|max",
// "--arg-NAME=VALUE", and its alias after it.
std::string help_head(const OptionRow& row) {
    std::string value;
    if (row.kind != OptionKind::Flag) {
        value = std::string(row.value);
        if (!row.word.empty()) value += "|" + std::string(row.word);
    }
    std::string head(row.name);
    if (row.kind == OptionKind::Named) head += "NAME";
    if (!value.empty()) head += "=" + value;
    if (!row.alias.empty()) {
        head += ", " + std::string(row.alias);
        if (!value.empty()) head += (row.next_word ? " " : "=") + value;
    }
    return head;
}

// A word of the program's: anything but a word of "--" or a single '-'
// (a lone "-" is no option); of those only what the program reads, where
// that is known.
bool program_word(std::string_view word, const DashWords* program) {
    if (word.size() < 2 || word[0] != '-') return true;
    if (word[1] == '-') return false;
    if (!program) return true;
    std::string_view rest = word.substr(1);
    bool number = rest.find_first_not_of("0123456789") == std::string_view::npos;
    return (program->negative_numbers && number) || (program->usage && rest[0] == '?');
}

}  // namespace

ParseResult parse_options(std::span<const OptionRow> rows, int argc, char** argv, Options& o,
                          const DashWords* program) {
    ParseResult r;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        const OptionRow* row = find_row(rows, name);
        // Words that are no option of ours are the program's: its numbers,
        // "/?", "-?", "/S".
        if (!row && program_word(a, program)) {
            r.program_args.push_back(a);
            continue;
        }
        bool has_value = eq != std::string::npos;
        std::string value = has_value ? a.substr(eq + 1) : "";
        if (row && row->next_word && !has_value && i + 1 < argc &&
            !is_option_word(rows, argv[i + 1])) {
            value = argv[++i];
            has_value = true;
            a += " " + value;
        }
        std::string problem;
        if (!row) {
            problem = "unknown option " + a + " (try --help)";
        } else if (row->kind == OptionKind::Flag && has_value) {
            problem = "option " + name + " takes no value: " + a;
        } else if (row->kind == OptionKind::Named && !has_value) {
            problem = "option " + name + " needs a value: " + a;
        } else if (row->kind != OptionKind::Flag && row->kind != OptionKind::Named &&
                   value.empty()) {
            problem = "option " + name + " needs " + std::string(row->value) + ": " + a;
        } else {
            Value v;
            if (row->kind == OptionKind::Named) v.name = name.substr(row->name.size());
            std::string why = read_value(*row, value, v);
            if (why.empty()) {
                store(*row, v, o);
            } else {
                problem = "option " + name + why;
                if (why[0] == ' ') problem += ": " + a;
            }
        }
        if (!problem.empty()) {
            r.ok = false;
            r.error = problem;
            return r;
        }
    }
    return r;
}

ParseResult parse_options(int argc, char** argv, Options& o) {
    return parse_options(machine_options(), argc, argv, o);
}

ParseResult parse_program_options(const std::string& program, int argc, char** argv, Options& o) {
    DashWords words = program_dash_words(program);
    return parse_options(machine_options(), argc, argv, o, &words);
}

std::string options_help(std::span<const OptionRow> rows, const std::string& program) {
    std::string out = "usage: " + program +
                      " [program arguments] [machine options]\n"
                      "\n"
                      "Machine options (the program's own help, where it has one, is /?):\n";
    size_t width = 0;
    for (const OptionRow& row : rows) width = std::max(width, help_head(row).size());
    // Two blanks before the heads, two between the widest head and its text.
    std::string indent(2 + width + 2, ' ');
    for (const OptionRow& row : rows) {
        std::string head = "  " + help_head(row);
        head.resize(indent.size(), ' ');
        for (size_t i = 0; i < row.help.size() && !row.help[i].empty(); ++i)
            out += (i == 0 ? head : indent) + std::string(row.help[i]) + "\n";
    }
    return out;
}

std::string options_help(const std::string& program) {
    return options_help(machine_options(), program);
}

}  // namespace pc
