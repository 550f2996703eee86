// SPDX-License-Identifier: MIT
// The machine's command line: what it accepts, what it refuses, and the
// program's own arguments passing through untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/options.h"
#include "tests/support/options.h"

namespace {

using m13test::parse;

// Runs argument lists through the option parser and checks the three things that come out: the
// filled Options, the arguments left for the program, and an error text. Good and bad lines,
// scripted input events, named arguments and each program's own dash words are covered in turn,
// then the number reader underneath. The last tests work on the rows that describe the options,
// since parsing and the help text both come from that table. Every parse fills a fresh Options, so
// nothing carries over between cases.
TEST(Options, GoodOptionsAreTakenOutOfTheArguments) {
    pc::Options o;
    auto r = parse({"3", "--headless", "/?", "--scale=4", "--speed=2.5", "--clock=1000",
                    "--out=/tmp/x", "--record=a.gif", "--max-time=500", "-?", "/S",
                    "--snap=p3,t250", "--audio-in=sine:440:100", "--fullscreen"},
                   o);
    ASSERT_TRUE(r.ok) << r.error;
    // Only the machine's options are taken out; what remains keeps its order, even when the two
    // kinds are mixed on the line.
    EXPECT_EQ(r.program_args, (std::vector<std::string>{"3", "/?", "-?", "/S"}));
    EXPECT_EQ(o.backend, pc::BackendKind::Headless);
    EXPECT_EQ(o.scale, 4);
    EXPECT_DOUBLE_EQ(o.speed, 2.5);
    EXPECT_EQ(o.clock, 1000);
    EXPECT_EQ(o.out_dir, "/tmp/x");
    EXPECT_EQ(o.record, "a.gif");
    EXPECT_DOUBLE_EQ(o.max_time, 500);
    EXPECT_EQ(o.audio_in, "sine:440:100");
    EXPECT_TRUE(o.fullscreen);
    // One --snap gives a list split at commas: p3 is a moment counted in polls, t250 one in
    // milliseconds.
    ASSERT_EQ(o.snaps.size(), 2u);
    EXPECT_EQ(o.snaps[0].kind, pc::When::Poll);
    EXPECT_EQ(o.snaps[0].poll, 3u);
    EXPECT_EQ(o.snaps[1].kind, pc::When::Time);
    EXPECT_DOUBLE_EQ(o.snaps[1].ms, 250);
    EXPECT_EQ(o.snaps[1].text, "t250");

    // These flags record that an option was given, which its value alone cannot tell when it
    // equals the default.
    EXPECT_TRUE(o.clock_set);
    EXPECT_TRUE(o.out_set);
    EXPECT_FALSE(o.help);

    pc::Options m;
    ASSERT_TRUE(parse({"--speed=max", "--help", "--keys"}, m).ok);
    // The word max is stored as speed 0, while a negative speed is refused.
    EXPECT_EQ(m.speed, 0);
    EXPECT_TRUE(m.help);
    EXPECT_TRUE(m.keys);
    EXPECT_FALSE(m.clock_set) << "the clock was not given";
    EXPECT_FALSE(m.out_set) << "--out was not given";
}

TEST(Options, TheWindowsFitAndPresentPath) {
    // Without options the defaults are Fit and Auto. When an option is given twice the last one
    // wins: --fit=integer followed by --fit=fit ends as Fit.
    struct Case {
        std::vector<std::string> args;
        pc::PictureFit fit;
        pc::PresentPath present;
        bool verbose;
    } cases[] = {
        {{}, pc::PictureFit::Fit, pc::PresentPath::Auto, false},
        {{"--fit=integer"}, pc::PictureFit::Integer, pc::PresentPath::Auto, false},
        {{"--fit=stretch", "--present=surface"},
         pc::PictureFit::Stretch,
         pc::PresentPath::Surface,
         false},
        {{"--fit=integer", "--fit=fit", "--present=renderer", "--verbose"},
         pc::PictureFit::Fit,
         pc::PresentPath::Renderer,
         true},
        {{"--present=renderer", "--present=auto"},
         pc::PictureFit::Fit,
         pc::PresentPath::Auto,
         false},
    };
    for (const Case& c : cases) {
        pc::Options o;
        auto r = parse(c.args, o);
        // An assertion, because comparing fields after a failed parse would only add misleading
        // failures.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(o.fit, c.fit);
        EXPECT_EQ(o.present, c.present);
        EXPECT_EQ(o.verbose, c.verbose);
    }
}

TEST(Options, BadOptionsNameThemselves) {
    // Covers the ways to go wrong: an unknown name, a missing or empty value, a value out of range
    // or of the wrong form, a value given to a flag, and faulty moments or events inside --snap
    // and --input.
    const char* bad[] = {"--bogus",
                         "--scale=0",
                         "--scale=x",
                         "--scale",
                         "--speed=-1",
                         "--speed=fast",
                         "--clock=soon",
                         "--max-time=",
                         "--snap=q3",
                         "--snap=p0",
                         "--snap=p3,,t2",
                         "--input=p1 key Nope",
                         "--input=p1",
                         "--input=x1 key A",
                         "--input=t5 mouse 1",
                         "--headless=1",
                         "--input=t1 button left sideways",
                         "--out=",
                         "--fit=square",
                         "--fit",
                         "--present=gpu",
                         "--verbose=yes",
                         "--"};
    for (const char* a : bad) {
        pc::Options o;
        auto r = parse({a}, o);
        EXPECT_FALSE(r.ok) << a;
        // Looks for the option's name up to the equals sign, so "--scale=0" must be answered with
        // a text containing "--scale". Without an equals sign find returns npos, and substr then
        // takes the whole word.
        EXPECT_NE(r.error.find(std::string(a).substr(0, std::string(a).find('='))),
                  std::string::npos)
            << a << " -> " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

TEST(Options, InputEvents) {
    std::vector<pc::InputEvent> ev;
    std::string err;
    ASSERT_TRUE(pc::parse_events(
        "p5 key Esc; t250 key +;p7 text hello world; t10 mouse -3 4;t20 button right down;"
        "p9 key F12;",
        ev, err))
        << err;
    // The closing semicolon must not add an empty seventh event, and the blank after a semicolon
    // is optional.
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].key, 0x011B);
    EXPECT_EQ(ev[0].when.poll, 5u);
    // A plain character is stored as just its code, without a scan code, unlike Esc above.
    EXPECT_EQ(ev[1].key, '+');
    EXPECT_DOUBLE_EQ(ev[1].when.ms, 250);
    EXPECT_EQ(ev[2].action, pc::InputEvent::Text);
    EXPECT_EQ(ev[2].text, "hello world");
    EXPECT_EQ(ev[3].dx, -3);
    EXPECT_EQ(ev[3].dy, 4);
    // Right is 2, in the order left, middle, right.
    EXPECT_EQ(ev[4].button, 2);
    EXPECT_TRUE(ev[4].down);
    EXPECT_EQ(ev[5].key, 0x8600);

    struct Named {
        const char* name;
        uint16_t word;
    } keys[] = {{"Up", 0x4800},    {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00},
                {"Enter", 0x1C0D}, {"Space", 0x3920}, {"Tab", 0x0F09},  {"Backspace", 0x0E08},
                {"F1", 0x3B00},    {"a", 'a'},        {"$", '$'}};
    for (const auto& k : keys) {
        // Cleared for each name, so a word left from the previous one cannot pass.
        uint16_t w = 0;
        EXPECT_TRUE(pc::key_word_for_name(k.name, w)) << k.name;
        EXPECT_EQ(w, k.word) << k.name;
    }
}

// The program's arguments by name: "=VALUE" or the next word (not a machine
// option), in the order given.
TEST(Options, NamedArguments) {
    // A value in the next word may begin with a dash: -5 is taken as the value of sparks, while
    // --term is a machine option and so leaves sparks without one. After the equals sign an empty
    // value is accepted.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::vector<pc::NamedArgument> named;
        std::vector<std::string> program_args;
        // The beginning the error must have; cases that succeed leave it empty.
        const char* says;
    } cases[] = {
        {{"--arg-sparks=9", "3"}, true, {{"sparks", "9"}}, {"3"}, ""},
        {{"--arg-sparks", "9", "--arg-fireworks", "2"},
         true,
         {{"sparks", "9"}, {"fireworks", "2"}},
         {},
         ""},
        {{"--arg-sparks="}, true, {{"sparks", ""}}, {}, ""},
        {{"--arg-sparks", "-5"}, true, {{"sparks", "-5"}}, {}, ""},
        {{"--arg-sparks", "--term"}, false, {}, {}, "option --arg-sparks needs a value"},
        {{"--arg-sparks"}, false, {}, {}, "option --arg-sparks needs a value: --arg-sparks"},
        {{"--arg-=3"}, false, {}, {}, "unknown option --arg-=3"},
    };
    for (const Case& c : cases) {
        pc::Options o;
        auto r = parse(c.args, o);
        // The first argument is added to the message of any check that fails in this round.
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            EXPECT_EQ(o.named_args, c.named);
            EXPECT_EQ(r.program_args, c.program_args);
        } else {
            // rfind with position 0 can match only at the start, so this is a starts-with test.
            EXPECT_EQ(r.error.rfind(c.says, 0), 0u) << r.error;
        }
    }
}

// The screen saver's options in the machine's rows, single-dash and
// double-dash alike, and the single-dash words each program keeps: its
// negative numbers, and glowbugs' and cinders' "-?..." usage switch; any
// other such word is refused.
TEST(Options, ScreenSaverOptionsAndEachProgramsDashWords) {
    // The trailing fields have defaults that match an untouched Options, so a case spells out only
    // what its arguments change. Giving -root alone selects the window backend, but a later --term
    // replaces that choice and leaves root set.
    struct Case {
        std::string program;
        std::vector<std::string> args;
        const char* says;  // the error's beginning, "" for none
        std::vector<std::string> program_args = {};
        pc::BackendKind backend = pc::BackendKind::Auto;
        bool root = false, fps = false;
        const char* window_id = "";
    } cases[] = {
        {"fireworks", {"-root", "3"}, "", {"3"}, pc::BackendKind::Window, true},
        {"fireworks", {"--root"}, "", {}, pc::BackendKind::Window, true},
        {"fireworks", {"-root", "--term"}, "", {}, pc::BackendKind::Term, true},
        {"fireworks", {"-window"}, "", {}, pc::BackendKind::Window},
        {"fireworks", {"-fps", "--fps"}, "", {}, pc::BackendKind::Auto, false, true},
        {"fireworks",
         {"-window-id", "0x10", "-5"},
         "",
         {"-5"},
         pc::BackendKind::Auto,
         false,
         false,
         "0x10"},
        {"fireworks", {"-window-id=77"}, "", {}, pc::BackendKind::Auto, false, false, "77"},
        {"fireworks", {"-window-id", "-fps"}, "option -window-id needs XID: -window-id"},
        {"fireworks", {"-root=1"}, "option -root takes no value: -root=1"},
        {"fireworks", {"-x"}, "unknown option -x (try --help)"},
        {"fireworks", {"-delay", "5"}, "unknown option -delay (try --help)"},
        {"fireworks", {"-?"}, "unknown option -? (try --help)"},
        {"fireworks", {"-5x"}, "unknown option -5x (try --help)"},
        {"fireworks", {"-3", "-", "/?", "/S", "+4"}, "", {"-3", "-", "/?", "/S", "+4"}},
        {"bounce3d", {"-1", "-70"}, "", {"-1", "-70"}},
        {"snow", {"-5", "-2"}, "", {"-5", "-2"}},
        {"snow", {"-s"}, "unknown option -s (try --help)"},
        {"puddle", {"-5", "/S"}, "", {"-5", "/S"}},
        {"glowbugs", {"-?", "-?x", "-5", "-"}, "", {"-?", "-?x", "-5", "-"}},
        {"glowbugs", {"-x"}, "unknown option -x (try --help)"},
        {"cinders", {"-?"}, "", {"-?"}},
        {"worms", {"-5"}, "unknown option -5 (try --help)"},
        {"voidglide", {"-?"}, "unknown option -? (try --help)"},
        {"crosswarp", {"/?", "7"}, "", {"/?", "7"}},
    };
    for (const Case& c : cases) {
        // The parser takes char* as main does, so the case is copied into strings that can be
        // written to. argv points into these strings, which therefore have to stay alive and
        // unchanged in number until the parse is done.
        std::vector<std::string> args = c.args;
        std::string name = c.program;
        // The first entry is the program's name, as in a real argv; the arguments follow it.
        std::vector<char*> argv{name.data()};
        for (auto& a : args) argv.push_back(a.data());
        pc::Options o;
        auto r = pc::parse_program_options(c.program, int(argv.size()), argv.data(), o);
        SCOPED_TRACE(c.program + " " + c.args[0]);
        // An empty text means the case must succeed, so the expected outcome needs no field of its
        // own.
        EXPECT_EQ(r.ok, *c.says == 0) << r.error;
        EXPECT_EQ(r.error.rfind(c.says, 0), 0u) << r.error;
        // After a refusal the options may be half filled, so they are not compared.
        if (!r.ok) continue;
        EXPECT_EQ(r.program_args, c.program_args);
        EXPECT_EQ(o.backend, c.backend);
        EXPECT_EQ(o.root, c.root);
        EXPECT_EQ(o.fps, c.fps);
        EXPECT_EQ(o.window_id, c.window_id);
    }
}

// The one reader of numbers, for the options, the moments, the events and
// the sine of --audio-in: the whole text, finite, within its range.
TEST(Options, OneNumberReader) {
    // Both ends belong to the range: 1 and 16 pass, 0 and 17 do not. Whole also rules out the
    // spelling, since "4.0" and "1e1" are refused although their values are whole.
    const pc::NumberRange whole{.low = 1, .high = 16, .whole = true};
    const pc::NumberRange signed_whole{.low = -5, .high = 5, .whole = true};
    // low_open leaves out the lower end only: 0 is refused, 0.001 and 10 are accepted.
    const pc::NumberRange positive{.low = 0, .high = 10, .low_open = true};
    // The default range sets no limits, but the number must still be finite: inf, nan and 1e400,
    // which is too large for a double, are refused.
    const pc::NumberRange any{};
    struct Case {
        const char* text;
        const pc::NumberRange& range;
        bool ok;
        double value;
    } cases[] = {
        {"4", whole, true, 4},          {"16", whole, true, 16},
        {"1", whole, true, 1},          {"0", whole, false, 0},
        {"17", whole, false, 0},        {"4.0", whole, false, 0},
        {"1e1", whole, false, 0},       {"4x", whole, false, 0},
        {"", whole, false, 0},          {"-3", signed_whole, true, -3},
        {"-6", signed_whole, false, 0}, {"2.5", positive, true, 2.5},
        {"0", positive, false, 0},      {"0.001", positive, true, 0.001},
        {"10", positive, true, 10},     {"10.5", positive, false, 0},
        {"1e3", any, true, 1000},       {"-2.5", any, true, -2.5},
        {"inf", any, false, 0},         {"nan", any, false, 0},
        {"1e400", any, false, 0},       {"99999999999999999999", whole, false, 0},
    };
    for (const Case& c : cases) {
        // -99 is no case's value; finding it again after a refusal shows that the output was left
        // alone.
        double got = -99;
        EXPECT_EQ(pc::parse_number(c.text, c.range, got), c.ok) << c.text;
        EXPECT_EQ(got, c.ok ? c.value : -99) << c.text;
    }
}

// getline drops the line ends, so a newline at the very end of the text adds no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Where the head of a line ends ("  --scale=N", "  --fps, -fps": single
// blanks only), 0 for a line that goes on from the one above.
size_t head_end(const std::string& line) {
    // The search starts at 2 to skip the indentation, which is itself two blanks. For "
    // --fit=MODE" followed by padding the result is 12, the first blank after the head. A head
    // line without two blanks in a row gives npos.
    return line.rfind("  --", 0) == 0 ? line.find("  ", 2) : 0;
}

// Where the help text of a line begins: after its head and the blanks
// after it; for a line that goes on from the one above, after its blanks.
size_t text_column(const std::string& line) {
    // On a continued line the head ends at 0, so the same search simply skips its indentation.
    return line.find_first_not_of(' ', head_end(line));
}

// A row's head as --help writes it: "--scale=N", "--speed=X|max",
// "--fps, -fps", "--window-id=XID, -window-id XID".
std::string head_of(const pc::OptionRow& row) {
    // Builds the part after the name once, because the alias repeats it. A flag adds no value
    // name, and a word accepted in place of the value is joined with a bar, as in "X|max". Rows of
    // the Named kind get NAME directly after their prefix.
    std::string value;
    if (row.kind != pc::OptionKind::Flag) value = std::string(row.value);
    if (!row.word.empty()) value += "|" + std::string(row.word);
    std::string head = "  " + std::string(row.name);
    if (row.kind == pc::OptionKind::Named) head += "NAME";
    if (!value.empty()) head += "=" + value;
    if (!row.alias.empty())
        head += ", " + std::string(row.alias) +
                (value.empty() ? "" : (row.next_word ? " " : "=") + value);
    // The blank at the end closes the head, so a search for it cannot also match a longer one that
    // begins the same way.
    return head + " ";
}

// --help from the rows: each option once with its value's name, every line
// of help in one column just right of the widest head, and no line wider
// than a terminal's 80 columns.
TEST(Options, HelpListsEveryRowInOneColumn) {
    auto lines = lines_of(pc::options_help("fireworks"));
    // Has to stop the test when it fails, since the body below starts three lines in.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "usage: fireworks [program arguments] [machine options]");
    std::vector<std::string> body(lines.begin() + 3, lines.end());
    size_t widest = 0;
    for (const std::string& line : body) {
        EXPECT_LE(line.size(), 80u) << line;
        // Continued lines report 0 and so do not affect the widest head.
        widest = std::max(widest, head_end(line));
    }
    // Two blanks separate the widest head from its text, and all other lines are padded to the
    // same column.
    for (const std::string& line : body) EXPECT_EQ(text_column(line), widest + 2) << line;
    for (const pc::OptionRow& row : pc::machine_options()) {
        std::string head = head_of(row);
        auto at = std::find_if(body.begin(), body.end(),
                               [&](const std::string& l) { return l.rfind(head, 0) == 0; });
        // Must end the test on a missing row, because the loop below reads from this position.
        ASSERT_NE(at, body.end()) << head;
        EXPECT_EQ(std::count_if(body.begin(), body.end(),
                                [&](const std::string& l) { return l.rfind(head, 0) == 0; }),
                  1)
            << head;
        // A choice's help names every value it takes.
        std::string text;
        // Gathers the row's own line and those continuing it, up to the next head. The blank added
        // after each line keeps words on either side of a break apart.
        for (auto l = at; l != body.end() && (l == at || l->rfind("  --", 0) != 0); ++l)
            text += *l + " ";
        for (const pc::OptionChoice& choice : row.choices)
            EXPECT_NE(text.find(choice.name), std::string::npos)
                << head << " lacks " << choice.name;
    }
}

// A row is all an option needs: a table of rows of its own parses and
// documents itself, single-dash aliases included, while words that are no
// option of the table stay the program's.
TEST(Options, RowsOfAnyTable) {
    using K = pc::OptionKind;
    // The row alone decides where a value lands: here --fps sets verbose, and --scale marks
    // fullscreen as its sign of having been given. Fields left out keep their defaults, which
    // makes a row without a kind a flag.
    static constexpr pc::OptionRow rows[] = {
        {.name = "--fps", .alias = "-fps", .help = {"say so"}, .to = &pc::Options::verbose},
        {.name = "--window-id",
         .alias = "-window-id",
         .kind = K::Text,
         .value = "XID",
         .help = {"draw there", "and go on here"},
         .to = &pc::Options::window_id,
         .next_word = true},
        {.name = "--scale",
         .kind = K::Number,
         .value = "N",
         .help = {"so big"},
         .to = &pc::Options::scale,
         .given = &pc::Options::fullscreen,
         .range = {.low = 1, .high = 4, .whole = true},
         .needs = "1..4"},
        {.name = "--fit",
         .kind = K::Choice,
         .value = "MODE",
         .help = {"so"},
         .to = &pc::Options::fit,
         .choices = pc::kPictureFits},
    };
    // A single-dash word that matches no alias, such as -x=1, passes through to the program here,
    // whereas a double-dash word without a row, such as --speed=2, is refused. An alias is held to
    // its row's rules too, so -fps=1 fails.
    struct Case {
        std::vector<std::string> args;
        const char* says;  // the error's beginning, "" for none
        bool verbose = false;
        const char* window_id = "";
        int scale = 0;
        pc::PictureFit fit = pc::PictureFit::Fit;
        std::vector<std::string> program_args = {};
    } cases[] = {
        {{"-fps"}, "", true},
        {{"--fps", "3"}, "", true, "", 0, pc::PictureFit::Fit, {"3"}},
        {{"-window-id", "0x10", "5"}, "", false, "0x10", 0, pc::PictureFit::Fit, {"5"}},
        {{"-window-id=0x10"}, "", false, "0x10"},
        {{"--window-id", "-fps"}, "option --window-id needs XID: --window-id"},
        {{"-5", "-?", "-x=1", "/S"},
         "",
         false,
         "",
         0,
         pc::PictureFit::Fit,
         {"-5", "-?", "-x=1", "/S"}},
        {{"-fps=1"}, "option -fps takes no value: -fps=1"},
        {{"--scale=3", "--fit=stretch"}, "", false, "", 3, pc::PictureFit::Stretch},
        {{"--scale=5"}, "option --scale needs 1..4: --scale=5"},
        {{"--fit=square"}, "option --fit needs fit, integer or stretch: --fit=square"},
        {{"--speed=2"}, "unknown option --speed=2 (try --help)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The cast only satisfies the char* type; a string literal must not be written to, so the
        // parser may only read this entry.
        std::vector<char*> argv{const_cast<char*>("x")};
        for (auto& a : args) argv.push_back(a.data());
        pc::Options o;
        // Takes the table as an argument, so the machine's own rows play no part in the result.
        auto r = pc::parse_options(rows, int(argv.size()), argv.data(), o);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(r.ok, *c.says == 0) << r.error;
        EXPECT_EQ(r.error.rfind(c.says, 0), 0u) << r.error;
        if (!r.ok) continue;
        EXPECT_EQ(o.verbose, c.verbose);
        EXPECT_EQ(o.window_id, c.window_id);
        EXPECT_EQ(o.scale, c.scale);
        // Only --scale sets this flag, and its range starts at 1, so a scale of 0 stands for not
        // given.
        EXPECT_EQ(o.fullscreen, c.scale != 0) << "--scale was given";
        EXPECT_EQ(o.fit, c.fit);
        EXPECT_EQ(r.program_args, c.program_args);
    }
    // The widest head, the one of --window-id, is 33 characters long, so all help text starts
    // after 35, the continued line included.
    EXPECT_EQ(pc::options_help(rows, "x"),
              "usage: x [program arguments] [machine options]\n"
              "\n"
              "Machine options (the program's own help, where it has one, is /?):\n"
              "  --fps, -fps                      say so\n"
              "  --window-id=XID, -window-id XID  draw there\n"
              "                                   and go on here\n"
              "  --scale=N                        so big\n"
              "  --fit=MODE                       so\n");
}

}  // namespace
