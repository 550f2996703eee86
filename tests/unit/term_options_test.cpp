// SPDX-License-Identifier: MIT
// The options that choose the terminal and a screen saver's window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/options.h"
#include "tests/support/options.h"

namespace {

using m13test::parse;

// Parses argument lists through the test helper into pc::Options and checks both outcomes: the
// fields a good list sets and the error a bad one returns. Words that no option claims must stay
// in program_args in their order, so the 50 after --term is left for the program. Window ids are
// also handed straight to pc::parse_window_id, which must agree with the option about what is
// valid.
TEST(TermOptions, TermAndWindowIdAreTaken) {
    pc::Options o;
    auto r = parse({"3", "--term", "50", "--window-id=0x1A00007"}, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(o.backend, pc::BackendKind::Term);
    EXPECT_EQ(o.window_id, "0x1A00007");
    EXPECT_EQ(r.program_args, (std::vector<std::string>{"3", "50"}));
}

TEST(TermOptions, WindowIds) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t id;
    };
    // The two hex spellings and 27262983 are the same number. The upper limit is pinned from both
    // sides: 0x1FFFFFFF passes and 0x20000000, one more, fails. The twenty-digit entry does not
    // even fit in 64 bits.
    const Case cases[] = {
        {"0x1a00007", true, 0x1A00007},
        {"0X1A00007", true, 0x1A00007},
        {"27262983", true, 27262983},
        {"010", true, 10},  // decimal, not octal
        {"0x1FFFFFFF", true, 0x1FFFFFFF},
        {"", false, 0},
        {"0", false, 0},
        {"0x", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"12ab", false, 0},
        {"0xg1", false, 0},
        {"0x20000000", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t id = 0;
        EXPECT_EQ(pc::parse_window_id(c.text, id), c.ok) << c.text;
        // The number is compared only on success, so the test does not fix what a refused text
        // leaves in id.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
        pc::Options o;
        auto r = parse({std::string("--window-id=") + c.text}, o);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(r.error.find("--window-id"), std::string::npos) << r.error;
        }
    }
}

// The screen saver's settings dialog starts its preview as
// "PROGRAM ... --window-id 0x...": the id may come as the next word, never
// one that is a machine option.
TEST(TermOptions, WindowIdAsTheNextWord) {
    pc::Options o;
    auto r = parse({"5", "--window-id", "0x1A00007", "90"}, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(o.window_id, "0x1A00007");
    EXPECT_EQ(r.program_args, (std::vector<std::string>{"5", "90"}));
    pc::Options bad;
    // A next word that is not an option is taken as the id even when it is malformed, so the error
    // can quote both together.
    auto wrong = parse({"--window-id", "nine"}, bad);
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.error.find("--window-id nine"), std::string::npos) << wrong.error;
    pc::Options none;
    auto option_next = parse({"--window-id", "--term"}, none);
    EXPECT_FALSE(option_next.ok);
    EXPECT_EQ(none.window_id, "");
}

TEST(TermOptions, TermTakesNoValue) {
    pc::Options o;
    auto r = parse({"--term=1"}, o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("--term takes no value"), std::string::npos) << r.error;
    auto bare = parse({"--window-id"}, o);
    EXPECT_FALSE(bare.ok);
}

}  // namespace
