// SPDX-License-Identifier: MIT
// What each program carries from the files beside its code: --keys prints
// its key table, the same table the README shows; --arg-NAME=VALUE sets an
// argument by the name its screen-saver settings page uses.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::run_program;

namespace {

// Each name is used three ways: as the program to run, as the directory that holds its keys.txt,
// and as the README heading "### NAME". A new entry needs all three.
const std::vector<std::string> kPrograms = {"worms",    "fireworks", "sandfall", "crosswarp",
                                            "bounce3d", "glowbugs",  "cinders",  "snow",
                                            "puddle",   "voidglide"};

// A file that cannot be opened reads as "", the same as an empty one. Tests that need the file
// therefore assert that the text is not empty, while the text.txt checks below pass whether that
// file is absent or empty.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty last line, but blank lines in the middle are kept: "a\n\nb\n"
// gives "a", "", "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

// The table rows ("| ...") of the README's "### PROGRAM" section.
std::vector<std::string> readme_table(const std::string& readme, const std::string& program) {
    std::vector<std::string> rows;
    bool inside = false;
    for (const auto& line : lines_of(readme)) {
        // Any line that starts with "#" decides afresh, so a deeper heading such as "####" ends
        // the section too. The match is exact: a trailing blank on the heading would leave the
        // table empty.
        if (line.rfind("#", 0) == 0) inside = line == "### " + program;
        if (inside && line.rfind("|", 0) == 0) rows.push_back(line);
    }
    return rows;
}

std::string without_quotes(std::string s) {
    // Quotes go first, so that blanks just inside them are trimmed as well.
    std::erase(s, '`');
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

TEST(ProgramData, TheReadmeShowsEachProgramsKeyFile) {
    std::string readme = read_file(std::string(MODE13_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(readme.empty());
    for (const auto& p : kPrograms) {
        std::string keys = read_file(std::string(MODE13_SOURCE_DIR) + "/" + p + "/keys.txt");
        ASSERT_FALSE(keys.empty()) << p << "/keys.txt";
        // Whole lists are compared, and the README side holds only lines that start with "|", so a
        // blank line or a note in keys.txt fails here.
        EXPECT_EQ(readme_table(readme, p), lines_of(keys))
            << "the README's table under ### " << p << " differs from " << p << "/keys.txt";
    }
}

// Every key row of the file comes out on its own line, key and effect in
// two columns that start at the same place, and nothing runs.
TEST(ProgramData, KeysPrintsTheTableAsColumns) {
    for (const auto& p : kPrograms) {
        auto run = run_program(p, {"--keys"});
        EXPECT_EQ(run.status, 0) << p << ": " << run.err;
        EXPECT_EQ(run.err, "") << p;
        auto out = lines_of(run.out);
        // An ASSERT leaves the whole test, not just this program; it guards the indexing of out
        // below.
        ASSERT_GE(out.size(), 4u) << p << ": " << run.out;
        EXPECT_EQ(out[0], "The keys of " + p + ":");
        EXPECT_EQ(read_file(run.dir + "/text.txt"), "") << p << ": the program ran";
        std::vector<std::string> rows;
        for (const auto& line :
             lines_of(read_file(std::string(MODE13_SOURCE_DIR) + "/" + p + "/keys.txt")))
            if (line.rfind("|--", 0) != 0) rows.push_back(line);
        // Only the "|--" rule is dropped from the file, so the table's heading row is expected in
        // the output too. The 2 are the title and one more line, whose text is not checked.
        ASSERT_EQ(out.size(), rows.size() + 2) << p << ": " << run.out;
        size_t column = std::string::npos;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The search starts at 1 to pass the opening bar. In "| `Esc` | Quit |" bar is 8,
            // which gives the key "Esc"; the effect runs from there to the last bar, so it may
            // hold bars itself, but a key may not.
            size_t bar = rows[i].find('|', 1);
            std::string key = without_quotes(rows[i].substr(1, bar - 1));
            std::string effect =
                without_quotes(rows[i].substr(bar + 1, rows[i].rfind('|') - bar - 1));
            const std::string& line = out[i + 2];
            // The blank after the key keeps a longer key with the same beginning from matching.
            EXPECT_EQ(line.rfind("  " + key + " ", 0), 0u) << p << ": " << line;
            // The last occurrence is taken, because the effect's words may also appear in the key.
            size_t at = line.rfind(effect);
            ASSERT_NE(at, std::string::npos) << p << ": " << line << " lacks " << effect;
            EXPECT_EQ(at + effect.size(), line.size()) << p << ": " << line;
            // The first row sets the column that the program's other rows must share.
            if (column == std::string::npos) column = at;
            EXPECT_EQ(at, column) << p << ": the effects do not line up: " << line;
        }
    }
}

// --help lists the machine's options, every line of help in one column,
// and nothing runs.
TEST(ProgramData, HelpListsTheMachinesOptionsInOneColumn) {
    for (const auto& p : kPrograms) {
        auto run = run_program(p, {"--help"});
        EXPECT_EQ(run.status, 0) << p << ": " << run.err;
        EXPECT_EQ(run.err, "") << p;
        EXPECT_EQ(read_file(run.dir + "/text.txt"), "") << p << ": the program ran";
        auto out = lines_of(run.out);
        ASSERT_GT(out.size(), 20u) << p << ": " << run.out;
        EXPECT_EQ(out[0], "usage: " + p + " [program arguments] [machine options]");
        size_t column = std::string::npos;
        for (size_t i = 3; i < out.size(); ++i) {
            const std::string& line = out[i];
            // A head ("--window, -window") holds single blanks only.
            size_t head_end = line.rfind("  --", 0) == 0 ? line.find("  ", 2) : 0;
            // In "  --help   Shows" the double blank is found at 8 and the text at 11. A line
            // without a head is searched from 0. A head with no help beside it gives npos, which
            // differs from the column already set.
            size_t at = line.find_first_not_of(' ', head_end);
            if (column == std::string::npos) column = at;
            EXPECT_EQ(at, column) << p << ": " << line;
        }
        for (const char* head : {"  --help ", "  --arg-NAME=VALUE ", "  --speed=X|max ",
                                 "  --audio-in=SOURCE ", "  --fail-alloc "})
            EXPECT_NE(run.out.find(head), std::string::npos) << p << " lacks " << head;
    }
}

// The first two rows also pin the defaults, 1 firework and 20 particles. In the mixed rows a named
// argument claims its place first: with "--arg-fireworks=2" and "40", the first place is taken, so
// 40 becomes the particles.
TEST(ProgramData, NamedArgumentsTakeTheirPlaces) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string shows;
    } cases[] = {
        {"fireworks", {"--arg-sparks=50"}, "Fireworks: 1 / Particles: 50"},
        {"fireworks", {"--arg-fireworks=3"}, "Fireworks: 3 / Particles: 20"},
        {"fireworks", {"--arg-sparks=7", "--arg-fireworks=4"}, "Fireworks: 4 / Particles: 7"},
        {"snow", {"--arg-pattern=3"}, "Snw60 Ptn3"},
        {"snow", {"--arg-flakes=300", "--arg-pattern=2"}, "Snw300 Ptn2"},
        // Two words, as the settings pages write them.
        {"fireworks", {"--arg-sparks", "9", "--arg-fireworks", "2"}, "Fireworks: 2 / Particles: 9"},
        // Plain arguments given with named ones take the places left free.
        {"fireworks", {"3", "--arg-sparks", "50"}, "Fireworks: 3 / Particles: 50"},
        {"fireworks", {"--arg-fireworks=2", "40"}, "Fireworks: 2 / Particles: 40"},
        {"snow", {"--arg-pattern=3", "200"}, "Snw200 Ptn3"},
        {"snow", {"/?", "--arg-pattern=2"}, "Have a happy holiday season!"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Esc at 300 ms ends the run.
        args.push_back("--input=t300 key Esc");
        auto run = run_program(c.program, args);
        EXPECT_EQ(run.status, 0) << c.program << ": " << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << c.program << ": " << run.out;
    }
}

// The rows are a misspelt name, a program without named arguments, and the two-word form without
// its second word.
TEST(ProgramData, AnUnknownArgumentNameIsRefusedBeforeAnythingRuns) {
    struct Case {
        std::string program, option, message;
    } cases[] = {
        {"fireworks", "--arg-spark=5", "its arguments are: fireworks sparks"},
        {"worms", "--arg-count=5", "this program takes no named arguments"},
        {"puddle", "--arg-points", "needs a value"},
    };
    for (const auto& c : cases) {
        auto run = run_program(c.program, {c.option});
        EXPECT_EQ(run.status, 2) << c.program;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The first newline must be the last character, which means exactly one line. Empty text
        // would pass, since npos equals size() - 1 when the size is 0; the check for the message
        // above rules that out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(run.out, "") << c.program;
    }
}

}  // namespace
