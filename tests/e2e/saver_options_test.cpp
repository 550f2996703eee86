// SPDX-License-Identifier: MIT
// The screen saver's options on the real programs, headless: -fps and
// --fps, -window-id ID and -window-id=ID, -window and -root taken out of
// the program's arguments; a single-dash word the program does not read
// refused as an unknown option is; the programs' own "/?", "-?" and
// negative numbers left to them. --version on all ten.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using m13test::read_file;
using m13test::run_program;

// A run of PROGRAM with the arguments and a snapshot at t800, Esc at t900.
m13test::Run run_with_snapshot(const std::string& program, std::vector<std::string> args) {
    args.push_back("--snap=t800");
    args.push_back("--input=t900 key Esc");
    return run_program(program, args);
}

// Each of these is the machine's, wherever it stands: fireworks 3 50 with
// it draws what fireworks 3 50 draws.
TEST(SaverOptions, TakenOutOfTheProgramsArguments) {
    m13test::Run plain = run_with_snapshot("fireworks", {"3", "50"});
    std::string picture = read_file(plain.dir + "/snap-t800.vga");
    ASSERT_EQ(picture.size(), 64768u) << plain.err;
    const std::vector<std::string> options[] = {
        {"-fps"},
        {"--fps"},
        {"-window-id", "0x400001"},
        {"-window-id=0x400001"},
        // The back end asked for last is the one: headless here.
        {"-root", "-window", "--headless"},
    };
    for (const auto& words : options) {
        std::vector<std::string> args = {"3"};
        args.insert(args.end(), words.begin(), words.end());
        args.push_back("50");
        SCOPED_TRACE(words[0]);
        m13test::Run run = run_with_snapshot("fireworks", args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("Fireworks: 3 / Particles: 50"), std::string::npos) << run.out;
        EXPECT_EQ(read_file(run.dir + "/snap-t800.vga"), picture);
    }
}

// Single-dash words the program does not read are refused before anything
// runs; those it reads are its own.
TEST(SaverOptions, WhatRunsAndTheStatus) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int status;
        std::string out;  // what standard output holds ("" where nothing is written)
        std::string err;  // standard error, all of it
        bool runs;        // the picture was drawn
        // The picture at t800 is that of the program with no arguments
        // (with `plain`), or all colour 0 (with `black`).
        bool plain = false;
        bool black = false;
    } cases[] = {
        {"fireworks", {"-x"}, 2, "", "fireworks: unknown option -x (try --help)\n", false},
        {"fireworks", {"3", "-x=1"}, 2, "", "fireworks: unknown option -x=1 (try --help)\n", false},
        {"fireworks",
         {"-delay", "10"},
         2,
         "",
         "fireworks: unknown option -delay (try --help)\n",
         false},
        {"fireworks", {"-fps=1"}, 2, "", "fireworks: option -fps takes no value: -fps=1\n", false},
        {"fireworks",
         {"-window-id"},
         2,
         "",
         "fireworks: option -window-id needs XID: -window-id\n",
         false},
        {"fireworks",
         {"-window-id", "window"},
         2,
         "",
         "fireworks: option -window-id needs an X window id, decimal or 0x hex: -window-id "
         "window\n",
         false},
        {"worms", {"-5"}, 2, "", "worms: unknown option -5 (try --help)\n", false},
        {"snow", {"-?"}, 2, "", "snow: unknown option -? (try --help)\n", false},
        {"voidglide", {"-root", "--headless"}, 0, "Thank you for flying with us!", "", true, true},
        // The programs' own.
        {"glowbugs", {"/?"}, 1, "Usage:", "", false},
        {"glowbugs", {"-?"}, 1, "Usage:", "", false},
        {"cinders", {"-?x"}, 1, "Usage:", "", false},
        {"snow", {"/?"}, 0, "Have a happy holiday season!", "", false},
        {"puddle", {"-5"}, 0, "Thanks for using this program!", "", true, false, true},
        // Out of range: the defaults, as with no arguments.
        {"bounce3d", {"-1"}, 0, "", "", true, true},
        {"snow", {"-5"}, 0, "Snw-5 Ptn1", "", true, true},
    };
    for (const Case& c : cases) {
        std::string label = c.program;
        for (const std::string& a : c.args) label += " " + a;
        SCOPED_TRACE(label);
        m13test::Run run = run_with_snapshot(c.program, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.err);
        if (c.out.empty()) {
            EXPECT_EQ(run.out.find_first_not_of("\n"), std::string::npos) << run.out;
        } else {
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        }
        EXPECT_EQ(m13test::file_exists(run.dir + "/snap-t800.vga"), c.runs);
        if (c.black) {
            EXPECT_EQ(m13test::count_colour(m13test::snapshot(run, "t800"), 0), 64000);
        }
        if (c.plain) {
            m13test::Run plain = run_with_snapshot(c.program, {});
            EXPECT_EQ(read_file(run.dir + "/snap-t800.vga"),
                      read_file(plain.dir + "/snap-t800.vga"))
                << "not the picture of the program with no arguments";
        }
    }
}

TEST(SaverOptions, VersionOnEveryProgram) {
    std::smatch m;
    std::string cmake = read_file(m13test::source_dir() + "/CMakeLists.txt");
    ASSERT_TRUE(std::regex_search(cmake, m, std::regex(R"(project\(mode13 VERSION ([0-9.]+))")));
    std::string version = m[1];
    for (const char* p : {"worms", "fireworks", "sandfall", "crosswarp", "bounce3d", "glowbugs",
                          "cinders", "snow", "puddle", "voidglide"}) {
        m13test::Run run = run_program(p, {"--version", "--input=p1 key Esc"});
        EXPECT_EQ(run.status, 0) << p;
        EXPECT_EQ(run.out, std::string(p) + " (mode13) " + version + "\n");
        EXPECT_EQ(run.err, "") << p;
        EXPECT_FALSE(m13test::file_exists(run.dir + "/text.txt")) << p << ": the program ran";
    }
}

}  // namespace
