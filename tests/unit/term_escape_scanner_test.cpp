// SPDX-License-Identifier: MIT
// What a terminal sends, cut into tokens: characters, Esc on its own, CSI
// with its private marker, parameters and final byte, SS3, string sequences
// ending in ST or BEL, noise, and what is not complete yet; and the numbers
// of a parameter string.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosts/term/escape_scanner.h"

namespace {

using pc::EscapeToken;

// Each row scans a single token and compares its fields with the expected ones, so bytes after the
// token, such as the x after a finished string sequence, must not be counted in its length.
TEST(EscapeScanner, Tokens) {
    struct Case {
        std::string bytes;
        // The token starts at index at, and length counts from there: "ab\xc3\xa9" at 2 gives 2,
        // not 4. With a limit of 8, the eight bytes "\x1b[123456" still wait for more, but once a
        // ninth byte follows without the sequence having ended, the first eight become Noise.
        size_t at, limit;
        EscapeToken::Kind kind;
        // When false, length covers the bytes present so far, as in "\x1b[15" with 4.
        bool complete;
        size_t length;
        // The decoded code point for Char, with 0xFFFD for an invalid byte, or the byte after Esc
        // for EscByte.
        char32_t ch;
        char intro, prefix, final;
        // For a string sequence this is the body without introducer or terminator: 12 bytes in all
        // leave the 8 of "Gi=31;OK".
        std::string params;
    };
    const size_t none = pc::kNoEscapeLimit;
    using K = EscapeToken;
    const Case cases[] = {
        {"a", 0, none, K::Char, true, 1, 'a', 0, 0, 0, ""},
        {"ab\xc3\xa9", 2, none, K::Char, true, 2, 0xE9, 0, 0, 0, ""},
        {"\xc3", 0, none, K::Char, false, 1, 0, 0, 0, 0, ""},
        {"\xff!", 0, none, K::Char, true, 1, 0xFFFD, 0, 0, 0, ""},
        {"\x1b", 0, none, K::Esc, false, 1, 0, 0, 0, 0, ""},
        {"\x1b\x1b[A", 0, none, K::Esc, true, 1, 0, 0, 0, 0, ""},
        {"x\x1b[A", 1, none, K::Csi, true, 3, 0, 0, 0, 'A', ""},
        {"\x1b[1;5A", 0, none, K::Csi, true, 6, 0, 0, 0, 'A', "1;5"},
        {"\x1b[<0;5;7m", 0, none, K::Csi, true, 9, 0, 0, '<', 'm', "0;5;7"},
        {"\x1b[?62;4c", 0, none, K::Csi, true, 8, 0, 0, '?', 'c', "62;4"},
        {"\x1b[[A", 0, none, K::Csi, true, 3, 0, 0, 0, '[', ""},
        {"\x1b[15", 0, none, K::Csi, false, 4, 0, 0, 0, 0, ""},
        {"\x1b[1\x1b[A", 0, none, K::Noise, true, 3, 0, 0, 0, 0, ""},  // cut short by an Esc
        {"\x1b[123456789A", 0, 8, K::Noise, true, 8, 0, 0, 0, 0, ""},
        {"\x1b[123456", 0, 8, K::Csi, false, 8, 0, 0, 0, 0, ""},
        {"\x1b[123456789A", 0, none, K::Csi, true, 12, 0, 0, 0, 'A', "123456789"},
        {"\x1bOP", 0, none, K::Ss3, true, 3, 0, 0, 0, 'P', ""},
        {"\x1bO", 0, none, K::Ss3, false, 2, 0, 0, 0, 0, ""},
        {"\x1bO\x1b[A", 0, none, K::EscByte, true, 2, 'O', 0, 0, 0, ""},
        {"\x1b_Gi=31;OK\x1b\\x", 0, none, K::String, true, 12, 0, '_', 0, 0, "Gi=31;OK"},
        {"\x1b]11;rgb:0/0/0\x07x", 0, none, K::String, true, 15, 0, ']', 0, 0, "11;rgb:0/0/0"},
        {"\x1bP>|x", 0, none, K::String, false, 5, 0, 'P', 0, 0, ""},
        {"\x1bP>|x\x1b", 0, none, K::String, false, 6, 0, 'P', 0, 0, ""},   // ST may follow
        {"\x1bPab\x1b[A", 0, none, K::EscByte, true, 2, 'P', 0, 0, 0, ""},  // no string
        {"\x1bx", 0, none, K::EscByte, true, 2, 'x', 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::string what = testing::PrintToString(c.bytes) + " at " + std::to_string(c.at);
        EscapeToken t = pc::scan_escape(c.bytes, c.at, c.limit);
        EXPECT_EQ(t.kind, c.kind) << what;
        EXPECT_EQ(t.complete, c.complete) << what;
        EXPECT_EQ(t.length, c.length) << what;
        // The 0 in other rows is only a filler, not an expectation.
        if (t.complete && (t.kind == K::Char || t.kind == K::EscByte)) {
            EXPECT_EQ(uint32_t(t.ch), uint32_t(c.ch)) << what;
        }
        if (t.complete && t.kind == K::String) {
            EXPECT_EQ(t.intro, c.intro) << what;
        }
        // Checked on incomplete tokens too, so "\x1b[15" must report no params although digits
        // were read.
        EXPECT_EQ(t.prefix, c.prefix) << what;
        EXPECT_EQ(t.final, c.final) << what;
        EXPECT_EQ(std::string(t.params), c.params) << what;
    }
}

TEST(EscapeScanner, ParameterNumbers) {
    struct Case {
        const char* params;
        std::vector<int> numbers;
        bool plain;
    };
    // An empty field counts as 0, so "62;4;" yields three numbers. A character that is neither
    // digit nor semicolon makes the result false, yet later fields are still read: "1:2;3" gives 1
    // and 3. Large values are capped at 999999999.
    const Case cases[] = {
        {"", {0}, true},          {"1;;22", {1, 0, 22}, true}, {"62;4;", {62, 4, 0}, true},
        {"1:2;3", {1, 3}, false}, {"a", {0}, false},           {"99999999999", {999999999}, true},
    };
    for (const Case& c : cases) {
        // Starts filled so that a call which appended instead of replacing would fail.
        std::vector<int> got = {7, 7};
        EXPECT_EQ(pc::csi_numbers(c.params, got), c.plain) << c.params;
        EXPECT_EQ(got, c.numbers) << c.params;
    }
}

}  // namespace
