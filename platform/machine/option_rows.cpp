// SPDX-License-Identifier: MIT
// The machine's options, one row each, in the order --help lists them.
// A row names the option, says what its value is (and so how it is read),
// gives its help lines, and names the member of Options the value goes to.

#include <array>
#include <cstdint>
#include <string>

#include "platform/hosts/term/picture_kind.h"
#include "platform/machine/options.h"
#include "platform/output/recorder.h"

namespace pc {

namespace {

using K = OptionKind;

// The terminal's kinds of picture, from their one table.
constexpr auto kPictureChoices = [] {
    // The array takes its length from kPictureKinds, so a kind added there becomes a choice here
    // without a count to keep in step. The order carries over too, and needs_one_of() lists the
    // names in that order when a value matches none of them.
    std::array<OptionChoice, std::size(kPictureKinds)> out{};
    // Each kind travels as a plain int, because one OptionChoice type serves the choices of
    // different enums. read_value() copies that int into Value::choice, and assign() casts it back
    // to the enum of the member it stores to.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {kPictureKinds[i].name, int(kPictureKinds[i].kind)};
    return out;
}();

// The check behind --window-id, which read_value() calls before it stores the text. "0x1e" passes
// as 30, while "0", "-5" and "12z" fail, and the user is then told what the row's needs says.
bool is_window_id(std::string_view text) {
    uint64_t id = 0;
    // Only the verdict is kept: the parsed id is dropped and the option stores the text as it was
    // given, so whoever uses it has to parse it again. The copy is there because parse_window_id()
    // takes a std::string.
    return parse_window_id(std::string(text), id);
}

// find_row() returns the first row that fits, so a row placed after "--arg-" whose name begins
// with that prefix would never be reached by its name. The rows that share Options::backend
// overwrite one another and the last on the command line wins, though --root leaves its own mark
// set even when --headless follows. --input and --snap add to their lists when repeated. In
// --speed the word max is matched before the range: it stores 0, at which pace() stops holding the
// machine to the wall clock, while a typed 0 is refused because low_open shuts out the lower
// bound.
constexpr OptionRow kRows[] = {
    {.name = "--help", .help = {"this text"}, .to = &Options::help},
    {.name = "--version",
     .help = {"the program's name and the suite's version"},
     .to = &Options::version},
    {.name = "--keys", .help = {"the program's keys"}, .to = &Options::keys},
    {.name = "--arg-",
     .kind = K::Named,
     .value = "VALUE",
     .help = {"the program's argument NAME, as its settings",
              "page names it (also --arg-NAME VALUE); the", "ones before it take their defaults"},
     .to = &Options::named_args,
     .next_word = true},
    {.name = "--window",
     .alias = "-window",
     .help = {"show the screen in a window (the default with", "a display)"},
     .to = &Options::backend,
     .flag = int(BackendKind::Window)},
    // The screen saver's hacks draw on the whole screen with -root: into
    // the screen saver's own window where it gives one.
    {.name = "--root",
     .alias = "-root",
     .help = {"draw into the screen saver's window", "(XSCREENSAVER_WINDOW), else on the screen's",
              "root window"},
     .to = &Options::backend,
     .given = &Options::root,
     .flag = int(BackendKind::Window)},
    // The screen saver's settings dialog starts its preview with the id as
    // the next word.
    {.name = "--window-id",
     .alias = "-window-id",
     .kind = K::Text,
     .value = "XID",
     .help = {"draw into this X window (decimal or 0x hex),",
              "as a screen saver does; XSCREENSAVER_WINDOW", "works the same"},
     .to = &Options::window_id,
     .valid = is_window_id,
     .needs = "an X window id, decimal or 0x hex",
     .next_word = true},
    {.name = "--term",
     .help = {"draw the screen in this terminal (the default",
              "with no display when standard output is a", "terminal)"},
     .to = &Options::backend,
     .flag = int(BackendKind::Term)},
    {.name = "--term-picture",
     .kind = K::Choice,
     .value = "KIND",
     .help = {"the terminal's picture: kitty, sixel,",
              "sextants, quadrants, halfblocks, or auto (the", "default: the best it answers to)"},
     .to = &Options::term_picture,
     .choices = kPictureChoices},
    {.name = "--headless",
     .help = {"no window, no waiting: scripted input,", "snapshots, recordings"},
     .to = &Options::backend,
     .flag = int(BackendKind::Headless)},
    {.name = "--fullscreen",
     .help = {"start the window full screen (Alt+Enter, F11", "toggle)"},
     .to = &Options::fullscreen},
    {.name = "--scale",
     .kind = K::Number,
     .value = "N",
     .help = {"window size: N times 320 x 240"},
     .to = &Options::scale,
     .range = {.low = 1, .high = 16, .whole = true},
     .needs = "a whole number 1..16"},
    {.name = "--fit",
     .kind = K::Choice,
     .value = "MODE",
     .help = {"the picture in the window: fit (4:3, even",
              "rows), integer (whole multiples), stretch", "(the whole window)"},
     .to = &Options::fit,
     .choices = kPictureFits},
    {.name = "--present",
     .kind = K::Choice,
     .value = "PATH",
     .help = {"auto, surface (scaled here, for no GPU) or", "renderer (the GPU scales)"},
     .to = &Options::present,
     .choices = kPresentPaths},
    {.name = "--fps",
     .alias = "-fps",
     .help = {"frames a second and the machine's load over",
              "the picture, bottom left (F2 toggles it)"},
     .to = &Options::fps},
    {.name = "--verbose",
     .help = {"say how the picture is shown (present path,", "layout)"},
     .to = &Options::verbose},
    {.name = "--speed",
     .kind = K::Number,
     .value = "X",
     .help = {"machine speed factor, or max: no throttle"},
     .to = &Options::speed,
     .range = {.low = 0, .high = 1e6, .low_open = true},
     .word = "max",
     .word_value = 0,
     .needs = "a positive factor or max"},
    {.name = "--clock",
     .kind = K::Number,
     .value = "SECONDS",
     .help = {"what the program's clock reads at start", "(headless: 0)"},
     .to = &Options::clock,
     .given = &Options::clock_set,
     .range = {.low = 0, .high = kLargestWhole, .whole = true},
     .needs = "whole seconds since 1970"},
    {.name = "--input",
     .kind = K::Events,
     .value = "EVENTS",
     .help = {"scripted input: WHEN ACTION;... with WHEN pN",
              "(before keyboard poll N) or tMS (virtual",
              "time) and ACTION key NAME | text STRING |", "mouse DX DY | button left|middle|right",
              "down|up; --input=@FILE reads them from a file"},
     .to = &Options::input},
    {.name = "--snap",
     .kind = K::Moments,
     .value = "WHEN,...",
     .help = {"write snap-WHEN.vga and snap-WHEN.png at",
              "those moments (--snap=@FILE: the moments", "from a file)"},
     .to = &Options::snaps},
    {.name = "--out",
     .kind = K::Path,
     .value = "DIR",
     .help = {"where snapshots and recordings go (default",
              ".); with it, headless runs leave text.txt,", "text.bin and tones.txt there"},
     .to = &Options::out_dir,
     .given = &Options::out_set},
    {.name = "--record",
     .kind = K::Path,
     .value = "FILE",
     .help = {"record the run: FILE.gif, FILE.png", "(animated, exact), FILE.mkv (lossless video",
              "with sound), FILE.webm, FILE.mp4, FILE.wav", "(the sound)"},
     .to = &Options::record},
    {.name = "--record-scale",
     .kind = K::Number,
     .value = "N",
     .help = {"a video's size: N times 320 x 240 (default 2)"},
     .to = &Options::record_scale,
     .range = {.low = 1, .high = kMaxRecordScale, .whole = true},
     .needs = "a whole number 1..8"},
    {.name = "--audio-in",
     .kind = K::Text,
     .value = "SOURCE",
     .help = {"default, a capture device (list: name them),",
              "FILE.wav, silence, sine:HZ[:AMPLITUDE]"},
     .to = &Options::audio_in},
    {.name = "--text-screen",
     .kind = K::Path,
     .value = "FILE",
     .help = {"start on this text screen (text.bin format)"},
     .to = &Options::text_screen},
    {.name = "--max-time",
     .kind = K::Number,
     .value = "MS",
     .help = {"stop after MS of virtual time with exit", "status 124"},
     .to = &Options::max_time,
     .range = {.low = 0},
     .needs = "milliseconds"},
    {.name = "--fail-alloc",
     .help = {"make the toolkit's buffer allocation fail", "(testing)"},
     .to = &Options::fail_alloc},
};

}  // namespace

// The span points into the constant table and stays valid for the whole run. Parsing and the help
// text both walk it, so a new row reaches both at once.
std::span<const OptionRow> machine_options() {
    return kRows;
}

// parse_program_options() asks this before parsing, and program_word() applies the answer to words
// with a single dash that match no row. For snow, "-5" goes on to the program, but "-1.5" is an
// unknown option, since only digits may follow the dash. For glowbugs "-?" goes on as well. Words
// beginning with "--" are not affected by this table.
DashWords program_dash_words(std::string_view program) {
    // Each program with arguments reads numbers, and a negative one stays
    // its own: fireworks, bounce3d, snow and puddle read it with its sign,
    // glowbugs and cinders take it for a switch of theirs and pass over it.
    // Those two show their usage for a switch whose second character is
    // '?'. The others read no arguments.
    static constexpr struct {
        std::string_view program;
        DashWords words;
    } kPrograms[] = {
        {"fireworks", {.negative_numbers = true}},
        {"bounce3d", {.negative_numbers = true}},
        {"snow", {.negative_numbers = true}},
        {"puddle", {.negative_numbers = true}},
        {"glowbugs", {.negative_numbers = true, .usage = true}},
        {"cinders", {.negative_numbers = true, .usage = true}},
    };
    // The whole name has to match, case included; a path in front of it would find nothing.
    for (const auto& p : kPrograms)
        if (p.program == program) return p.words;
    // A name outside the table still yields a DashWords, so parse_program_options() has one to
    // point to. A null pointer would mean something else to program_word(): that every word with a
    // single dash belongs to the program.
    return {};
}

}  // namespace pc
