// SPDX-License-Identifier: MIT
#pragma once
// The machine's command line: every option begins with "--" (or is the
// single-dash alias of one) and is taken out of the argument list before the
// program sees it. The options are rows of one table: each row says its
// name, what its value is and how it is read, its help, and the member of
// Options the value goes to; parsing and --help both read the rows.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pc {

enum class BackendKind { Auto, Window, Term, Headless };

// How the picture fills the window (platform/hosts/window/layout.h).
enum class PictureFit { Fit, Integer, Stretch };
// How the window puts the picture on the screen: the window surface scaled
// by our own code, or the GPU's renderer; automatic picks the surface where
// there is no GPU.
enum class PresentPath { Auto, Surface, Renderer };

// One value a choice option takes: its name on the command line and what it
// stands for (an enumerator).
struct OptionChoice {
    std::string_view name;
    int value;
};

inline constexpr OptionChoice kPictureFits[] = {
    {"fit", int(PictureFit::Fit)},
    {"integer", int(PictureFit::Integer)},
    {"stretch", int(PictureFit::Stretch)},
};

inline constexpr OptionChoice kPresentPaths[] = {
    {"auto", int(PresentPath::Auto)},
    {"surface", int(PresentPath::Surface)},
    {"renderer", int(PresentPath::Renderer)},
};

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

// --arg-NAME=VALUE: an argument of the program by the name its settings
// page gives it, and its value.
using NamedArgument = std::pair<std::string, std::string>;

struct Options {
    // What the run is asked to tell instead of running.
    bool help = false;     // the machine's options
    bool keys = false;     // the program's key table
    bool version = false;  // the program's name and the suite's version
    // The program's arguments by name, in the order given.
    std::vector<NamedArgument> named_args;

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
    std::string record;    // the recording's file (its extension says the format), empty for none
    int record_scale = 0;  // a video's scale, 1..8; 0: at least 640 x 480
    std::string audio_in = "default";
    std::string text_screen;  // text.bin to start from, empty for a blank screen
    std::string window_id;    // host window to draw into, empty for our own
    // Draw into the screen saver's window (XSCREENSAVER_WINDOW), else the
    // screen's root window.
    bool root = false;
    bool fps = false;         // the frame-rate line over the picture
    double max_time = -1;     // ms, < 0 for no limit
    bool fail_alloc = false;  // the toolkit's allocation fails (tests)

    // The terminal's kind of picture (hosts/term/picture_kind.h), "auto" to
    // ask it.
    std::string term_picture = "auto";
};

// The numbers an option or a value takes: whole (digits, no point) or real,
// from low to high (low itself left out where low_open).
struct NumberRange {
    double low = -std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::max();
    bool whole = false;
    bool low_open = false;
};

// The largest whole number a double holds exactly.
inline constexpr double kLargestWhole = 9007199254740992.0;  // 2^53

// The machine's one reader of numbers: the whole text is one finite number
// within the range. False, leaving `out` as it was, when it is not.
bool parse_number(std::string_view text, const NumberRange& range, double& out);

// What an option's value is, and so how it is read.
enum class OptionKind {
    Flag,     // no value: its member is set to the row's `flag`
    Number,   // a number within `range`, or the row's `word`
    Choice,   // one of the row's `choices`
    Text,     // any text the row's `valid` accepts
    Path,     // a file or directory name
    Moments,  // WHEN,... or @FILE
    Events,   // WHEN ACTION;... or @FILE
    Named,    // --arg-NAME=VALUE: the row's name is the prefix
};

// Where an option's value goes: a member of Options.
using OptionTarget =
    std::variant<std::monostate, bool Options::*, int Options::*, int64_t Options::*,
                 double Options::*, std::string Options::*, BackendKind Options::*,
                 PictureFit Options::*, PresentPath Options::*, std::vector<When> Options::*,
                 std::vector<InputEvent> Options::*, std::vector<NamedArgument> Options::*>;

// One option of the machine.
struct OptionRow {
    std::string_view name{};   // "--scale"; for Named the prefix ("--arg-")
    std::string_view alias{};  // a single-dash form ("-root"), empty for none
    OptionKind kind = OptionKind::Flag;
    std::string_view value{};                // the value's name in --help ("N")
    std::array<std::string_view, 6> help{};  // the lines of its help
    OptionTarget to{};                       // where the value goes
    bool Options::*given = nullptr;          // also set when the option is given
    int flag = 1;                            // Flag: what its member is set to
    NumberRange range{};                     // Number
    std::string_view word{};                 // Number: a word that stands for word_value
    double word_value = 0;
    std::span<const OptionChoice> choices{};          // Choice
    bool (*valid)(std::string_view value) = nullptr;  // Text: the value's form
    std::string_view needs{};                         // what a malformed value is told it needs
    bool next_word = false;                           // the value may also come as the next word
};

// The machine's options.
std::span<const OptionRow> machine_options();

// The words beginning with a single '-' that a program's own command line
// reads; any other such word that is no option of the machine's is refused
// as an unknown option.
struct DashWords {
    bool negative_numbers = false;  // "-5": it reads its numbers with a sign
    bool usage = false;             // "-?", "-?x": a word whose second character is '?'
};

// What `program` reads of such words (none for a program without arguments).
DashWords program_dash_words(std::string_view program);

struct ParseResult {
    bool ok = true;
    std::string error;  // one line, names the option
    std::vector<std::string> program_args;
};

// Takes the options of `rows` out of the command line into `out`; the rest
// are the program's arguments, in their order. With `program`, a word that
// begins with a single '-' is the program's only where it reads such a word;
// without it, every word that is no row is.
ParseResult parse_options(std::span<const OptionRow> rows, int argc, char** argv, Options& out,
                          const DashWords* program = nullptr);
ParseResult parse_options(int argc, char** argv, Options& out);
// The machine's options for the program of that name.
ParseResult parse_program_options(const std::string& program, int argc, char** argv, Options& out);

// --help: the rows' heads ("--scale=N") and their lines of help, the lines
// in one column.
std::string options_help(std::span<const OptionRow> rows, const std::string& program);
std::string options_help(const std::string& program);

// Parsers for the pieces, used by the tests too.
bool parse_when(const std::string& text, When& out);
bool parse_events(const std::string& text, std::vector<InputEvent>& out, std::string& error);
bool key_word_for_name(const std::string& name, uint16_t& word);
// An X window id, decimal or 0x hex (as --window-id and XSCREENSAVER_WINDOW
// give it); false when it is none.
bool parse_window_id(const std::string& text, uint64_t& id);

}  // namespace pc
