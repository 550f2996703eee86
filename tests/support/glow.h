// SPDX-License-Identifier: MIT
#pragma once
// What glowbugs and cinders have in common, seen from outside: the random
// draws of their palette, the usage page, the credit line Enter draws and the
// font error.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace m13test {

// The random draws the palette takes at the start: three for each of the 64
// ramp entries and of the 192 near-white ones.
constexpr int kPaletteDraws = 64 * 3 + 192 * 3;

// PROGRAM with ARGS asks for its usage text: status 1, the first lines of the
// text screen are USAGE (trailing blanks trimmed) and a credit line follows.
inline Run expect_usage_page(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& usage) {
    auto run = run_program(program, args);
    std::string label = program + " " + args[0];
    EXPECT_EQ(run.status, 1) << label;
    TextDump text;
    if (!load_text_dump(run.dir + "/text.bin", text)) {
        ADD_FAILURE() << label << ": no text screen";
        return run;
    }
    for (size_t i = 0; i < usage.size(); ++i) {
        std::string row = text.row_text(int(i) + 1);
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, usage[i]) << label << ", line " << i + 1;
    }
    EXPECT_NE(text.row_text(int(usage.size()) + 1).find_first_not_of(' '), std::string::npos)
        << label << ": a credit line follows";
    return run;
}

// Enter read at poll POLL of a silent run seeded with CLOCK, after DRAWS
// random draws: the credit line in colour TEXT appears by the next poll with
// its pen at x = R(63) and y = R(183) + 2, the y drawn first.
inline void expect_credit_line_on_enter(const std::string& program, uint32_t clock, int poll,
                                        int draws, int text) {
    std::string at = "p" + std::to_string(poll), next = "p" + std::to_string(poll + 1);
    auto run = run_program(program, {"--audio-in=silence", "--clock=" + std::to_string(clock),
                                     "--snap=" + at + "," + next,
                                     "--input=" + at + " key Enter; " + next + " key Esc"});
    ASSERT_EQ(run.status, 0) << program << run.err;
    Rand r(clock);
    r.skip(draws);
    int y = r.R(183) + 2;
    int x = r.R(63);
    auto fresh = appeared(snapshot(run, at), snapshot(run, next), text);
    ASSERT_GT(fresh.count, 20) << program;
    EXPECT_GE(fresh.left, x) << program;
    EXPECT_LT(fresh.left, x + 16) << program;
    EXPECT_GE(fresh.top, y) << program;
    EXPECT_LT(fresh.top, y + 16) << program;
}

// A copy of PROGRAM alone in a directory: with no font file it says so and
// ends with 1 before it reads its command line (even "/?"); with a
// REGULAR.SFF holding BAD_FONT, which is no font, its output is BAD_OUT.
inline void expect_font_errors(const std::string& program, const char* bad_font,
                               const std::string& bad_out) {
    LoneCopy copy(program);
    auto missing = run_program(copy.program, {"/?", "--out=" + temp_dir(program + "-nofont-run")});
    EXPECT_EQ(missing.status, 1) << program;
    EXPECT_EQ(missing.out, "Error loading Sized Font File!  Error code: 3\nTerminating...\n\n")
        << program;

    FILE* f = std::fopen((copy.dir + "/REGULAR.SFF").c_str(), "wb");
    ASSERT_NE(f, nullptr) << program;
    std::fputs(bad_font, f);
    std::fclose(f);
    auto bad = run_program(copy.program, {"--out=" + temp_dir(program + "-badfont-run")});
    EXPECT_EQ(bad.status, 1) << program;
    EXPECT_EQ(bad.out, bad_out) << program;
}

}  // namespace m13test
