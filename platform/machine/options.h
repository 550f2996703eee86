#pragma once
// The machine's command line: every option begins with "--" and is taken out
// of the argument list before the program sees it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pc {

enum class BackendKind { Auto, Window, Term, Headless };

// How the picture fills the window (platform/hosts/window/layout.h).
enum class PictureFit { Fit, Integer, Stretch };
// How the window puts the picture on the screen: the window surface scaled
// by our own code, or the GPU's renderer; automatic picks the surface where
// there is no GPU.
enum class PresentPath { Auto, Surface, Renderer };

// A moment in a run: just before the N-th keyboard poll, or at a virtual time.
struct When {
    enum Kind { Poll, Time } kind = Time;
    uint64_t poll = 0;  // 1-based
    double ms = 0;
    std::string text;  // as written, for file names ("p12", "t500")
};

struct InputEvent {
    When when;
    enum Action { Key, Text, Mouse, Button } action = Key;
    uint16_t key = 0;    // BIOS key word for Key
    std::string text;    // for Text
    int dx = 0, dy = 0;  // mickeys for Mouse
    int button = 0;      // 0 left, 1 middle, 2 right
    bool down = false;
};

struct Options {
    BackendKind backend = BackendKind::Auto;
    bool fullscreen = false;
    PictureFit fit = PictureFit::Fit;
    PresentPath present = PresentPath::Auto;
    bool verbose = false;  // say how the picture is shown
    int scale = 0;         // 0: fit the display
    double speed = 1.0;    // 0: no throttle (--speed=max)
    bool clock_set = false;
    int64_t clock = 0;  // seconds since the epoch at start
    std::vector<InputEvent> input;
    std::vector<When> snaps;
    std::string out_dir = ".";
    bool out_set = false;  // --out was given: the end-of-run dumps are written
    std::string record;    // GIF file, empty for none
    std::string audio_in = "default";
    std::string text_screen;  // text.bin to start from, empty for a blank screen
    std::string window_id;    // host window to draw into, empty for our own
    double max_time = -1;     // ms, < 0 for no limit
    bool fail_alloc = false;  // the toolkit's allocation fails (tests)

    // The terminal's kind of picture (hosts/term_kinds.h), "auto" to ask it.
    std::string term_picture = "auto";
};

struct ParseResult {
    bool ok = true;
    bool help = false;
    bool keys = false;  // --keys: print the program's key table
    // --arg-NAME=VALUE: an argument of the program by name, in the order given
    std::vector<std::pair<std::string, std::string>> named_args;
    std::string error;  // one line, names the option
    std::vector<std::string> program_args;
};

ParseResult parse_options(int argc, char** argv, Options& out);
std::string options_help(const std::string& program);

// Parsers for the pieces, used by the tests too.
bool parse_when(const std::string& text, When& out);
bool parse_events(const std::string& text, std::vector<InputEvent>& out, std::string& error);
bool key_word_for_name(const std::string& name, uint16_t& word);
// An X window id, decimal or 0x hex (as --window-id and XSCREENSAVER_WINDOW
// give it); false when it is none.
bool parse_window_id(const std::string& text, uint64_t& id);

}  // namespace pc
