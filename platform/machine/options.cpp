#include "platform/machine/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/devices/bios_keys.h"
#include "platform/hosts/term/picture_kind.h"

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

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_int(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

}  // namespace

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
        int64_t n = 0;
        if (!parse_int(text.substr(1), n) || n < 1) return false;
        out.kind = When::Poll;
        out.poll = uint64_t(n);
    } else if (text[0] == 't') {
        double ms = 0;
        if (!parse_number(text.substr(1), ms) || ms < 0) return false;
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
            int64_t dx = 0, dy = 0;
            std::string a = arg;
            std::string x = take_field(a), y = take_field(a);
            if (!a.empty() || !parse_int(x, dx) || !parse_int(y, dy) || std::llabs(dx) > 32767 ||
                std::llabs(dy) > 32767) {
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

// One option of the machine: its name, whether it takes a value, its help
// lines, and what it does with the value (an empty string back is success,
// else the reason, which the caller puts after the option's name).
struct OptionSpec {
    const char* name;
    bool takes_value;
    const char* help;  // "ARG|text", the lines after the first indented
    std::string (*apply)(const std::string& value, Options& o);
};

std::string set_backend(Options& o, BackendKind kind) {
    o.backend = kind;
    return {};
}

std::string parse_snaps(const std::string& given, Options& o) {
    std::string value, error;
    if (!option_value(given, value, error)) return ": " + error;
    // From a file, the moments may also stand on lines of their own.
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
        o.snaps.push_back(w);
    }
    return {};
}

constexpr OptionSpec kOptions[] = {
    {"--help", false, "|this text", [](const std::string&, Options&) { return std::string(); }},
    {"--keys", false, "|the program's keys",
     [](const std::string&, Options&) { return std::string(); }},
    // Taken before the table is looked at (see parse_options); here for --help.
    {"--arg-NAME", true,
     "VALUE|the program's argument NAME, as its settings page\nnames it (also --arg-NAME VALUE); "
     "the "
     "ones before\nit take their defaults",
     [](const std::string&, Options&) { return std::string(); }},
    {"--window", false, "|show the screen in a window (default with a display)",
     [](const std::string&, Options& o) { return set_backend(o, BackendKind::Window); }},
    {"--term", false,
     "|draw the screen in this terminal (default with no\ndisplay when standard output is a "
     "terminal)",
     [](const std::string&, Options& o) { return set_backend(o, BackendKind::Term); }},
    {"--term-picture", true,
     "KIND|the terminal's picture: kitty, sixel, sextants,\nquadrants, halfblocks (default: the "
     "best it answers to)",
     [](const std::string& v, Options& o) {
         PictureKind kind;
         if (!parse_picture_kind(v, kind))
             return std::string(" needs kitty, sixel, sextants, quadrants or halfblocks");
         o.term_picture = v;
         return std::string();
     }},
    {"--window-id", true,
     "XID|draw into this X window (decimal or 0x hex), as a\nscreen saver does; "
     "XSCREENSAVER_WINDOW works the same",
     [](const std::string& v, Options& o) {
         uint64_t id = 0;
         if (!parse_window_id(v, id))
             return std::string(" needs an X window id, decimal or 0x hex");
         o.window_id = v;
         return std::string();
     }},
    {"--headless", false, "|no window, no waiting: scripted input, snapshots, GIFs",
     [](const std::string&, Options& o) { return set_backend(o, BackendKind::Headless); }},
    {"--fullscreen", false, "|start the window full screen (Alt+Enter, F11 toggle)",
     [](const std::string&, Options& o) {
         o.fullscreen = true;
         return std::string();
     }},
    {"--scale", true, "N|window size: N times 320 x 240",
     [](const std::string& v, Options& o) {
         int64_t n = 0;
         if (!parse_int(v, n) || n < 1 || n > 16) return std::string(" needs a whole number 1..16");
         o.scale = int(n);
         return std::string();
     }},
    {"--fit", true,
     "MODE|the picture in the window: fit (4:3, even rows),\ninteger (whole multiples), stretch "
     "(the whole window)",
     [](const std::string& v, Options& o) {
         if (v == "fit")
             o.fit = PictureFit::Fit;
         else if (v == "integer")
             o.fit = PictureFit::Integer;
         else if (v == "stretch")
             o.fit = PictureFit::Stretch;
         else
             return std::string(" needs fit, integer or stretch");
         return std::string();
     }},
    {"--present", true,
     "PATH|auto, surface (scaled here, for no GPU) or renderer\n(the GPU scales)",
     [](const std::string& v, Options& o) {
         if (v == "auto")
             o.present = PresentPath::Auto;
         else if (v == "surface")
             o.present = PresentPath::Surface;
         else if (v == "renderer")
             o.present = PresentPath::Renderer;
         else
             return std::string(" needs auto, surface or renderer");
         return std::string();
     }},
    {"--verbose", false, "|say how the picture is shown (present path, layout)",
     [](const std::string&, Options& o) {
         o.verbose = true;
         return std::string();
     }},
    {"--speed", true, "X | --speed=max|machine speed factor, or no throttle",
     [](const std::string& v, Options& o) {
         double s = 0;
         if (v == "max") {
             o.speed = 0;
         } else if (!parse_number(v, s) || s <= 0 || s > 1e6) {
             return std::string(" needs a positive factor or max");
         } else {
             o.speed = s;
         }
         return std::string();
     }},
    {"--clock", true, "SECONDS|what the program's clock reads at start (headless: 0)",
     [](const std::string& v, Options& o) {
         int64_t s = 0;
         if (!parse_int(v, s) || s < 0) return std::string(" needs whole seconds since 1970");
         o.clock = s;
         o.clock_set = true;
         return std::string();
     }},
    {"--input", true,
     "EVENTS|scripted input: WHEN ACTION;... with WHEN pN (before\nkeyboard poll N) or tMS "
     "(virtual time) and ACTION\nkey NAME | text STRING | mouse DX DY |\nbutton "
     "left|middle|right down|up; --input=@FILE reads them\nfrom a file",
     [](const std::string& v, Options& o) {
         std::string events, err;
         if (!option_value(v, events, err) || !parse_events(events, o.input, err))
             return ": " + err;
         return std::string();
     }},
    {"--snap", true,
     "WHEN,...|write snap-WHEN.vga and snap-WHEN.png at those moments\n(--snap=@FILE: the moments "
     "from a file)",
     parse_snaps},
    {"--out", true,
     "DIR|where snapshots and recordings go (default .);\nwith it, headless runs leave text.txt, "
     "text.bin\nand tones.txt there",
     [](const std::string& v, Options& o) {
         o.out_dir = v;
         o.out_set = true;
         return std::string();
     }},
    {"--record", true, "FILE.gif|record the run as an animated GIF",
     [](const std::string& v, Options& o) {
         o.record = v;
         return std::string();
     }},
    {"--audio-in", true,
     "SOURCE|default, a capture device (list: name them),\nFILE.wav, silence, sine:HZ[:AMPLITUDE]",
     [](const std::string& v, Options& o) {
         o.audio_in = v;
         return std::string();
     }},
    {"--text-screen", true, "FILE|start on this text screen (text.bin format)",
     [](const std::string& v, Options& o) {
         o.text_screen = v;
         return std::string();
     }},
    {"--max-time", true, "MS|headless guard: stop after MS of virtual time (status 124)",
     [](const std::string& v, Options& o) {
         double ms = 0;
         if (!parse_number(v, ms) || ms < 0) return std::string(" needs milliseconds");
         o.max_time = ms;
         return std::string();
     }},
    {"--fail-alloc", false, "|make the toolkit's buffer allocation fail (testing)",
     [](const std::string&, Options& o) {
         o.fail_alloc = true;
         return std::string();
     }},
};

}  // namespace

std::string options_help(const std::string& program) {
    std::string out = "usage: " + program +
                      " [program arguments] [machine options]\n"
                      "\n"
                      "Machine options (the program's own help, where it has one, is /?):\n";
    constexpr size_t kColumn = 25;
    for (const OptionSpec& option : kOptions) {
        std::string_view help = option.help;
        size_t bar = help.find('|');
        std::string head = "  " + std::string(option.name);
        if (option.takes_value) head += "=" + std::string(help.substr(0, bar));
        std::string_view text = help.substr(bar + 1);
        if (head.size() + 1 > kColumn) head += ' ';
        head.resize(std::max(head.size(), kColumn), ' ');
        size_t start = 0;
        bool first = true;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string_view::npos) nl = text.size();
            out += first ? head : std::string(kColumn, ' ');
            out += text.substr(start, nl - start);
            out += '\n';
            first = false;
            start = nl + 1;
        }
    }
    return out;
}

ParseResult parse_options(int argc, char** argv, Options& o) {
    ParseResult r;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            r.program_args.push_back(a);
            continue;
        }
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        bool has_value = eq != std::string::npos;
        std::string value = has_value ? a.substr(eq + 1) : "";
        // The screen saver's settings dialog starts its preview with the
        // window id as a second word.
        if (name == "--window-id" && !has_value && i + 1 < argc &&
            std::strncmp(argv[i + 1], "--", 2) != 0)
            value = argv[++i], has_value = true, a += " " + value;
        // An argument of the program by name, also as two words (the form a
        // screen saver's settings page writes); a machine option after it
        // is no value.
        if (name.rfind("--arg-", 0) == 0 && name.size() > 6) {
            if (!has_value && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                value = argv[++i], has_value = true;
            if (!has_value) {
                r.ok = false;
                r.error = "option " + name + " needs a value: " + a;
                return r;
            }
            r.named_args.emplace_back(name.substr(6), value);
            continue;
        }
        const OptionSpec* option = nullptr;
        for (const OptionSpec& s : kOptions)
            if (name == s.name) option = &s;
        std::string problem;
        if (!option) {
            problem = "unknown option " + a + " (try --help)";
        } else if (!option->takes_value && has_value) {
            problem = "option " + name + " takes no value: " + a;
        } else if (option->takes_value && value.empty()) {
            std::string_view help = option->help;
            problem = "option " + name + " needs " +
                      std::string(help.substr(0, help.find_first_of(" |"))) + ": " + a;
        } else {
            std::string why = option->apply(value, o);
            if (!why.empty()) {
                problem = "option " + name + why;
                // A reason that describes the value names the argument.
                if (why[0] == ' ') problem += ": " + a;
            }
            if (name == "--help") r.help = true;
            if (name == "--keys") r.keys = true;
        }
        if (!problem.empty()) {
            r.ok = false;
            r.error = problem;
            return r;
        }
    }
    return r;
}

}  // namespace pc
