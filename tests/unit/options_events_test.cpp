// SPDX-License-Identifier: MIT
// Scripted input written by hand or by a script: any run of blanks (spaces,
// tabs, the CR of a CR LF line) between the fields of an event reads the
// same as one space; text keeps the blanks inside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/options.h"

namespace {

std::vector<pc::InputEvent> events(const std::string& text) {
    std::vector<pc::InputEvent> out;
    std::string error;
    EXPECT_TRUE(pc::parse_events(text, out, error)) << text << ": " << error;
    return out;
}

bool same(const pc::InputEvent& a, const pc::InputEvent& b) {
    return a.when.kind == b.when.kind && a.when.poll == b.when.poll && a.when.ms == b.when.ms &&
           a.action == b.action && a.key == b.key && a.text == b.text && a.dx == b.dx &&
           a.dy == b.dy && a.button == b.button && a.down == b.down;
}

TEST(OptionsEvents, AnyRunOfBlanksSeparatesTheFields) {
    struct Case {
        const char* plain;
        const char* spaced;
    } cases[] = {
        {"t500 key Esc", "t500   key   Esc"},
        {"t500 key Esc", "\tt500\tkey\t\tEsc\t"},
        {"p3 key Up", "  p3 \t key \t Up  \r"},
        {"t1 mouse 5 -3", "t1  mouse   5 \t -3"},
        {"t2 button left down", "t2\tbutton    left\t\tdown"},
        {"t3 text a  b", "t3   text a  b"},
        {"p1 key Up;p2 key Down", "p1\tkey Up ;\n p2 key\tDown\r\n"},
    };
    for (const Case& c : cases) {
        auto a = events(c.plain), b = events(c.spaced);
        ASSERT_EQ(a.size(), b.size()) << c.spaced;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(same(a[i], b[i])) << c.spaced;
    }
    EXPECT_EQ(events("t3   text a  b")[0].text, "a  b");
}

TEST(OptionsEvents, ExtraFieldsAreStillRefused) {
    for (const char* bad : {"t1 mouse 5 -3 7", "t2 button left down now", "t1 key Up Down",
                            "t1\tkey", "p0 key Up", "t1 jump"}) {
        std::vector<pc::InputEvent> out;
        std::string error;
        EXPECT_FALSE(pc::parse_events(bad, out, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
