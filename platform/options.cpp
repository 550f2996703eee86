/*
 * Turns the command line into machine settings and a list of words for the program itself.
 * parse_options() walks the arguments once from left to right, checks each value and stores it in
 * the caller's Options, while words that do not start with -- are kept in their order. The number
 * parsers take the whole string or refuse it, and leave their result untouched when they refuse.
 * Scripted input and snapshots share parse_when() for their moments. Parsing stops at the first
 * error, but what was stored before it stays in Options, so the result has to be checked before
 * the settings are used.
 */
#include "platform/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

// Only blanks and tabs are stripped. A string of nothing else is caught first and gives an empty
// one, since there is then no first or last character to cut at.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // errno catches a value out of range, end catches text with no number or with a tail such as
    // 12x, and isfinite() refuses the inf and nan that strtod() accepts.
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_int(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed, so 010 is ten and 0x10 fails at its x. strtoll() itself lets a sign and
    // leading blanks through, so callers test the range they need.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

struct NamedKey {
    const char* name;
    uint16_t word;  // scan code << 8 | character
};

// A key without a character has 0 in its low byte: Up is 0x4800, while Esc is 0x011B, scan code
// 0x01 with character 0x1B. Names are compared exactly, so esc is not found.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x011B},       {"Enter", 0x1C0D},  {"Space", 0x3920},  {"Tab", 0x0F09},
    {"Backspace", 0x0E08}, {"Up", 0x4800},     {"Down", 0x5000},   {"Left", 0x4B00},
    {"Right", 0x4D00},     {"Home", 0x4700},   {"End", 0x4F00},    {"PgUp", 0x4900},
    {"PgDn", 0x5100},      {"Insert", 0x5200}, {"Delete", 0x5300}, {"F1", 0x3B00},
    {"F2", 0x3C00},        {"F3", 0x3D00},     {"F4", 0x3E00},     {"F5", 0x3F00},
    {"F6", 0x4000},        {"F7", 0x4100},     {"F8", 0x4200},     {"F9", 0x4300},
    {"F10", 0x4400},       {"F11", 0x8500},    {"F12", 0x8600},
};

}  // namespace

bool parse_window_id(const std::string& text, uint64_t& id) {
    std::string t = trim(text);
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t = t.substr(2);
    }
    // strtoull() would accept a sign and wrap a negative number round to a large one, so signs are
    // refused first. A bare 0x is too short for the prefix test above and fails below, where
    // decimal parsing stops at its x.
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
    for (const auto& k : kNamedKeys) {
        if (name == k.name) {
            word = k.word;
            return true;
        }
    }
    // A single printable ASCII character stands for itself with a scan code of 0, so A gives
    // 0x0041. The conversion through uint8_t keeps the high byte clear.
    if (name.size() == 1 && name[0] >= 0x20 && name[0] <= 0x7E) {
        word = uint8_t(name[0]);
        return true;
    }
    return false;
}

bool parse_when(const std::string& raw, When& out) {
    std::string text = trim(raw);
    if (text.size() < 2) return false;
    if (text[0] == 'p') {
        int64_t n = 0;
        // Polls count from 1, so p0 is refused here, while t0 is accepted below. The sign test
        // also makes the conversion to unsigned harmless.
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
    // The trimmed spelling is kept beside the value: t2.5 with blanks around it gives kind Time,
    // ms 2.5 and text t2.5. Nothing in out is written before the checks have passed, so a failure
    // leaves it as it was.
    out.text = text;
    return true;
}

bool parse_events(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
    size_t start = 0;
    // The test is <= so that the empty item after a final semicolon is visited and ends the loop
    // quietly: p1 key A; has 9 characters, and the second pass starts at 9. Empty items in between
    // are skipped. A semicolon separates wherever it stands, so a text event cannot contain one.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string item = trim(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) {
            if (end >= text.size()) break;
            continue;
        }
        size_t sp = item.find(' ');
        if (sp == std::string::npos) {
            error = "event \"" + item + "\" has no action";
            return false;
        }
        InputEvent ev;
        if (!parse_when(item.substr(0, sp), ev.when)) {
            error = "event \"" + item + "\": moment must be pN or tMS";
            return false;
        }
        std::string rest = trim(item.substr(sp + 1));
        size_t sp2 = rest.find(' ');
        // With no second blank sp2 is npos, and substr() then takes the whole rest as the verb.
        // Otherwise exactly one blank is dropped between verb and argument, so further ones belong
        // to the argument.
        std::string verb = rest.substr(0, sp2);
        // The argument keeps its blanks (a key may be the blank itself only
        // as "Space"; text keeps inner blanks).
        std::string arg = sp2 == std::string::npos ? "" : rest.substr(sp2 + 1);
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
            std::string a = trim(arg);
            size_t s = a.find(' ');
            // The missing blank is tested first because the substr() calls after it rely on s. A
            // third number is refused, as it stays in the second part: 1 2 3 leaves 2 3, which is
            // no integer. The limit on both values keeps the conversions to int below exact.
            if (s == std::string::npos || !parse_int(trim(a.substr(0, s)), dx) ||
                !parse_int(trim(a.substr(s + 1)), dy) || std::llabs(dx) > 32767 ||
                std::llabs(dy) > 32767) {
                error = "event \"" + item + "\": mouse needs DX DY in mickeys";
                return false;
            }
            ev.dx = int(dx);
            ev.dy = int(dy);
        } else if (verb == "button") {
            ev.action = InputEvent::Button;
            std::string a = trim(arg);
            size_t s = a.find(' ');
            std::string which = a.substr(0, s);
            std::string state = s == std::string::npos ? "" : trim(a.substr(s + 1));
            if (which == "left")
                ev.button = 0;
            else if (which == "middle")
                ev.button = 1;
            else if (which == "right")
                ev.button = 2;
            else
                which.clear();
            // An unknown button name was emptied above, so one test covers both words. left down
            // gives button 0 with down true; left alone has an empty state and fails.
            if (which.empty() || (state != "down" && state != "up")) {
                error = "event \"" + item + "\": button needs left|middle|right down|up";
                return false;
            }
            ev.down = state == "down";
        } else {
            error = "event \"" + item + "\": unknown action \"" + verb + "\"";
            return false;
        }
        // Events are appended as they are read, so an error further on leaves the earlier ones in
        // out, and a second --input adds to the first.
        out.push_back(ev);
        if (end >= text.size()) break;
    }
    return true;
}

// Only the program name varies. The options, defaults and forms listed here are plain text, not
// derived from parse_options(), so a change there needs the same change here.
std::string options_help(const std::string& program) {
    return "usage: " + program +
           " [program arguments] [machine options]\n"
           "\n"
           "Machine options (the program's own help, where it has one, is /?):\n"
           "  --help                 this text\n"
           "  --keys                 the program's keys\n"
           "  --arg-NAME=VALUE       the program's argument NAME (as its settings page\n"
           "                         names it; also --arg-NAME VALUE), the ones before\n"
           "                         it at their defaults\n"
           "  --window               show the screen in a window (default with a display)\n"
           "  --term                 draw the screen in this terminal (default with no\n"
           "                         display when standard output is a terminal)\n"
           "  --window-id=XID        draw into this X window (decimal or 0x hex), as a\n"
           "                         screen saver does; XSCREENSAVER_WINDOW works the same\n"
           "  --headless             no window, no waiting: scripted input, snapshots, GIFs\n"
           "  --fullscreen           start the window full screen (Alt+Enter, F11 toggle)\n"
           "  --scale=N              window size: N times 320 x 240\n"
           "  --speed=X | --speed=max  machine speed factor, or no throttle\n"
           "  --clock=SECONDS        what the program's clock reads at start (headless: 0)\n"
           "  --input=EVENTS         scripted input: WHEN ACTION;... with WHEN pN (before\n"
           "                         keyboard poll N) or tMS (virtual time) and ACTION\n"
           "                         key NAME | text STRING | mouse DX DY |\n"
           "                         button left|middle|right down|up\n"
           "  --snap=WHEN,...        write snap-WHEN.vga and snap-WHEN.png at those moments\n"
           "  --out=DIR              where snapshots, recordings and dumps go (default .)\n"
           "  --record=FILE.gif      record the run as an animated GIF\n"
           "  --audio-in=SOURCE      default, a capture device, FILE.wav, silence,\n"
           "                         sine:HZ[:AMPLITUDE]\n"
           "  --text-screen=FILE     start on this text screen (text.bin format)\n"
           "  --max-time=MS          headless guard: stop after MS of virtual time (status 124)\n"
           "  --fail-alloc           make the toolkit's buffer allocation fail (testing)\n";
}

ParseResult parse_options(int argc, char** argv, Options& o) {
    ParseResult r;
    // Fills the shared result and returns a copy of it, so that return fail(...) ends the parsing
    // in one statement.
    auto fail = [&](const std::string& msg) {
        r.ok = false;
        r.error = msg;
        return r;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Words such as /? or -x go to the program unchanged, wherever they stand among the
        // machine options. A bare -- does start with the prefix, so it ends as an unknown option.
        if (a.rfind("--", 0) != 0) {
            r.program_args.push_back(a);
            continue;
        }
        std::string name = a, value;
        bool has_value = false;
        size_t eq = a.find('=');
        // Only the first = splits, so a value may hold others: --arg-X=a=b gives the name --arg-X
        // and the value a=b.
        if (eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        // A missing value and an empty one count the same here: --scale and --scale= both fail.
        // For a switch, even an empty value is one too many, so --window= is refused.
        auto needs_value = [&]() { return !has_value || value.empty(); };
        auto no_value = [&]() { return !has_value; };
        if (name == "--help" && no_value()) {
            r.help = true;
        } else if (name == "--keys" && no_value()) {
            r.keys = true;
        } else if (name.rfind("--arg-", 0) == 0 && name.size() > 6) {
            // Also as two words, the form a screen saver's settings page writes.
            // A machine option after it is no value.
            if (!has_value && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                value = argv[++i], has_value = true;
            // An empty value after the = is accepted here, unlike in the options that use
            // needs_value(). The six characters cut off below are --arg-, and the length test in
            // the condition makes sure that a name is left.
            if (!has_value) return fail("option " + name + " needs a value: " + a);
            r.named_args.emplace_back(name.substr(6), value);
        } else if (name == "--window" && no_value()) {
            // --window, --term and --headless write the same field, so the last one given wins.
            o.backend = BackendKind::Window;
        } else if (name == "--term" && no_value()) {
            o.backend = BackendKind::Term;
        } else if (name == "--window-id") {
            uint64_t id = 0;
            if (needs_value() || !parse_window_id(value, id))
                return fail("option --window-id needs an X window id, decimal or 0x hex: " + a);
            // The parsed id serves only as a check; Options keeps the value as it was typed.
            o.window_id = value;
        } else if (name == "--headless" && no_value()) {
            o.backend = BackendKind::Headless;
        } else if (name == "--fullscreen" && no_value()) {
            o.fullscreen = true;
        } else if (name == "--fail-alloc" && no_value()) {
            o.fail_alloc = true;
        } else if (name == "--scale") {
            int64_t n = 0;
            if (needs_value() || !parse_int(value, n) || n < 1 || n > 16)
                return fail("option --scale needs a whole number 1..16: " + a);
            o.scale = int(n);
        } else if (name == "--speed") {
            double s = 0;
            // max is tested before the number and stored as 0, the value that getch() treats as
            // unthrottled. A typed 0 is refused below, so --speed=0 is an error and not another
            // spelling of max.
            if (value == "max") {
                o.speed = 0;
            } else if (needs_value() || !parse_number(value, s) || s <= 0 || s > 1e6) {
                return fail("option --speed needs a positive factor or max: " + a);
            } else {
                o.speed = s;
            }
        } else if (name == "--clock") {
            int64_t s = 0;
            if (needs_value() || !parse_int(value, s) || s < 0)
                return fail("option --clock needs whole seconds since 1970: " + a);
            o.clock = s;
            // Tells a clock given as 0 from one that was not given.
            o.clock_set = true;
        } else if (name == "--input") {
            std::string err;
            if (needs_value()) return fail("option --input needs events: " + a);
            if (!parse_events(value, o.input, err)) return fail("option --input: " + err);
        } else if (name == "--snap") {
            if (needs_value()) return fail("option --snap needs moments pN or tMS: " + a);
            size_t s = 0;
            // Unlike in parse_events(), an empty item is an error here: after the comma of p1, the
            // loop runs once more with s equal to the size, and parse_when() refuses the empty
            // string. p1,t50 adds two moments.
            while (s <= value.size()) {
                size_t e = value.find(',', s);
                if (e == std::string::npos) e = value.size();
                When w;
                if (!parse_when(value.substr(s, e - s), w))
                    return fail("option --snap: \"" + value.substr(s, e - s) +
                                "\" is not pN or tMS");
                o.snaps.push_back(w);
                s = e + 1;
            }
        } else if (name == "--out") {
            if (needs_value()) return fail("option --out needs a directory: " + a);
            o.out_dir = value;
        } else if (name == "--record") {
            if (needs_value()) return fail("option --record needs a file name: " + a);
            o.record = value;
        } else if (name == "--audio-in") {
            if (needs_value()) return fail("option --audio-in needs a source: " + a);
            o.audio_in = value;
        } else if (name == "--text-screen") {
            if (needs_value()) return fail("option --text-screen needs a file: " + a);
            o.text_screen = value;
        } else if (name == "--max-time") {
            double ms = 0;
            if (needs_value() || !parse_number(value, ms) || ms < 0)
                return fail("option --max-time needs milliseconds: " + a);
            o.max_time = ms;
        } else {
            // A switch with a value lands here because its branch above asks for no_value(). A new
            // switch must join this list as well, or giving it a value would be reported as an
            // unknown option.
            bool known = name == "--help" || name == "--keys" || name == "--window" ||
                         name == "--term" || name == "--headless" || name == "--fullscreen" ||
                         name == "--fail-alloc";
            if (known) return fail("option " + name + " takes no value: " + a);
            return fail("unknown option " + a + " (try --help)");
        }
    }
    return r;
}

}  // namespace pc
