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

TEST(SaverOptions, WhatRunsAndTheStatus) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int status;
        std::string out;  // what standard output holds ("" where nothing is written)
        std::string err;  // standard error, all of it
        bool runs;        // the picture was drawn
        // The picture at t800 is that of a run with the arguments of
        // `same_as` (with `compare`), or all colour 0 (with `black`).
        bool compare = false;
        std::vector<std::string> same_as = {};
        bool black = false;
    } cases[] = {
        {"fireworks",
         {"3", "50", "-fps"},
         0,
         "Fireworks: 3 / Particles: 50",
         "",
         true,
         true,
         {"3", "50"}},
        {"fireworks",
         {"--fps", "3", "50"},
         0,
         "Fireworks: 3 / Particles: 50",
         "",
         true,
         true,
         {"3", "50"}},
        {"fireworks",
         {"3", "-window-id", "0x400001", "50"},
         0,
         "Fireworks: 3 / Particles: 50",
         "",
         true,
         true,
         {"3", "50"}},
        {"fireworks",
         {"-window-id=0x400001", "3", "50"},
         0,
         "Fireworks: 3 / Particles: 50",
         "",
         true,
         true,
         {"3", "50"}},
        // The back end asked for last is the one: headless here.
        {"fireworks",
         {"-root", "-window", "--headless", "3", "50"},
         0,
         "Fireworks: 3 / Particles: 50",
         "",
         true,
         true,
         {"3", "50"}},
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
        {"voidglide",
         {"-root", "--headless"},
         0,
         "Thank you for flying with us!",
         "",
         true,
         true,
         {}},
        // The programs' own.
        {"glowbugs", {"/?"}, 1, "Usage:", "", false},
        {"glowbugs", {"-?"}, 1, "Usage:", "", false},
        {"cinders", {"-?x"}, 1, "Usage:", "", false},
        {"snow", {"/?"}, 0, "Have a happy holiday season!", "", false},
        {"puddle", {"-5"}, 0, "Thanks for using this program!", "", true, false, {}, true},
        // Out of range: the defaults, as with no arguments.
        {"bounce3d", {"-1"}, 0, "", "", true, true, {}},
        {"snow", {"-5"}, 0, "Snw-5 Ptn1", "", true, true, {}},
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
        if (!c.runs) continue;
        if (c.black) {
            EXPECT_EQ(m13test::count_colour(m13test::snapshot(run, "t800"), 0), 64000);
        }
        if (c.compare) {
            m13test::Run plain = run_with_snapshot(c.program, c.same_as);
            EXPECT_EQ(read_file(run.dir + "/snap-t800.vga"),
                      read_file(plain.dir + "/snap-t800.vga"))
                << "not the picture of the program with its own arguments";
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
