// SPDX-License-Identifier: MIT
// What the terminal sends, decoded: keys to BIOS key words, mouse reports to
// cells and buttons, sequences split across reads kept until complete.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosts/term/input_decoder.h"
#include "tests/support/term_answers.h"

namespace {

using pc::TermEvent;

std::vector<uint16_t> keys_of(std::string bytes, bool final = true) {
    std::vector<TermEvent> ev;
    pc::decode_term_input(bytes, final, ev);
    std::vector<uint16_t> keys;
    for (auto& e : ev) {
        EXPECT_EQ(e.kind, TermEvent::Key);
        keys.push_back(e.key);
    }
    return keys;
}

TEST(TermInput, KeysBecomeBiosKeyWords) {
    struct Case {
        const char* bytes;
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"\x1bOA\x1bOD", {0x4800, 0x4B00}},        // application cursor keys
        {"\x1b[1;5A\x1b[1;2D", {0x4800, 0x4B00}},  // with Ctrl, Shift
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", {0x3B00, 0x3E00, 0x3F00, 0x4400, 0x8600}},
        {"\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},  // the Linux console's F1, F5
        {"a+ \r\t", {'a', '+', 0x3920, 0x1C0D, 0x0F09}},
        {"\n\x7f", {0x1C0D, 0x0E08}},       // Enter, Backspace
        {"\x1b", {0x011B}},                 // Esc on its own
        {"\x1b\x1b[A", {0x011B, 0x4800}},   // Esc, then Up
        {"\x1bx", {0x2D00}},                // Alt+x: the extended key of x
        {"\xc3\xa9", {0x82}},               // U+00E9 is code page 0x82
        {"\x1b[?1;2c\x1b[99~q", {'q'}},     // replies and unknown keys: nothing
        {"\x1bO\x1b[A", {0x1800, 0x4800}},  // Alt+O, then Up: no sequence runs over an Esc
        {"\x1b[1\x1b[B", {0x5000}},         // a sequence cut short, then Down
        {"\x1bPx\x1b_", {0x1900, 'x', 0x011B, '_'}},  // keys never come as strings
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << "bytes: " << c.bytes + 0;
}

TEST(TermInput, IncompleteInputWaitsForTheRest) {
    // Each input arrives in two reads split at every byte; the keys are the
    // same as when it comes whole, and nothing is decoded early.
    const std::string inputs[] = {"\x1b[A",   "\x1bOP",       "\x1b[15~",
                                  "\xc3\xa9", "\x1b[<0;5;7M", "\x1b[[B"};
    for (const std::string& whole : inputs) {
        std::vector<TermEvent> all;
        std::string b = whole;
        pc::decode_term_input(b, false, all);
        ASSERT_TRUE(b.empty());
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            std::string pending = whole.substr(0, cut);
            std::vector<TermEvent> ev;
            pc::decode_term_input(pending, false, ev);
            EXPECT_TRUE(ev.empty()) << "decoded early at " << cut;
            pending += whole.substr(cut);
            pc::decode_term_input(pending, false, ev);
            EXPECT_TRUE(pending.empty());
            ASSERT_EQ(ev.size(), all.size());
            for (size_t i = 0; i < ev.size(); ++i) {
                EXPECT_EQ(ev[i].kind, all[i].kind);
                EXPECT_EQ(ev[i].key, all[i].key);
            }
        }
    }
    // A lone Esc stays until the caller decides no more is coming.
    std::string esc = "\x1b";
    std::vector<TermEvent> ev;
    pc::decode_term_input(esc, false, ev);
    EXPECT_TRUE(ev.empty());
    EXPECT_EQ(esc, "\x1b");
}

TEST(TermInput, AnswersAreNeverKeys) {
    // The terminal's answers, whole, cut short, or too long to hold, coming
    // in reads of `chunk` bytes (the last with nothing after it for long
    // enough to count as final): none is a key, and the keys around them
    // still are.
    const std::string huge_string = m13test::huge_graphics_answer(100000);
    const std::string huge_csi = m13test::huge_attributes_answer(5000);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"graphics answer", "\x1b_Gi=31;OK\x1b\\q", {'q'}},
        {"other strings", "\x1b]11;rgb:0/0/0\x07\x1bP1$r0m\x1b\\q", {'q'}},
        {"graphics answer cut short by the next", "\x1b_Gi=31;OK\x1b[?62;4cq", {'q'}},
        {"a terminator alone", "\x1b\\q", {'q'}},
        {"graphics answer cut short for good", "q\x1b_Gi=31;OK", {'q'}},
        {"attributes cut short for good", "q\x1b[?62;4", {'q'}},
        {"a huge string", huge_string + "q", {'q'}},
        {"a huge report", huge_csi + "q", {'q'}},
        {"a huge string cut short by a key",
         "\x1b_G" + std::string(1000, 'A') + "\x1b[Aq",
         {0x4800, 'q'}},
        {"Esc after a huge report cut short", "\x1b[?" + std::string(1000, '4') + "\x1b", {0x011B}},
    };
    for (const Case& c : cases) {
        for (size_t chunk : {size_t(1), size_t(7), size_t(300), c.bytes.size()}) {
            pc::TermInputState state;
            std::string pending;
            std::vector<TermEvent> ev;
            for (size_t at = 0; at < c.bytes.size(); at += chunk) {
                pending += c.bytes.substr(at, chunk);
                pc::decode_term_input(pending, false, ev, state);
                EXPECT_LE(pending.size(), pc::kHeldInputLimit) << c.what << ", chunk " << chunk;
            }
            pc::decode_term_input(pending, true, ev, state);
            std::vector<uint16_t> keys;
            for (auto& e : ev) keys.push_back(e.key);
            EXPECT_EQ(keys, c.keys) << c.what << ", chunk " << chunk;
        }
    }
}

TEST(TermInput, TheRestOfACutAnswerIsSkippedUntilItEnds) {
    // An answer cut short for good is dropped; if its rest comes after all,
    // that is skipped to the answer's end, and what follows is keys again.
    struct Case {
        const char* what;
        std::string start, rest;
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"graphics answer", "\x1b_Gi=31;O", "K\x1b\\x", {'x'}},
        {"graphics answer ending in BEL", "\x1b_Gi=31;O", "K\x07x", {'x'}},
        {"attributes", "\x1b[?62;", "4;22cx", {'x'}},
        {"cell size", "\x1b[6;2", "0;10tx", {'x'}},
        {"a key ends the skipping", "\x1b_Gi=31;O", "\x1b[Ax", {0x4800, 'x'}},
    };
    for (const Case& c : cases) {
        pc::TermInputState state;
        std::string pending = c.start;
        std::vector<TermEvent> ev;
        pc::decode_term_input(pending, true, ev, state);
        EXPECT_TRUE(ev.empty()) << c.what;
        EXPECT_TRUE(pending.empty()) << c.what;
        pending = c.rest;
        pc::decode_term_input(pending, false, ev, state);
        std::vector<uint16_t> keys;
        for (auto& e : ev) keys.push_back(e.key);
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

TEST(TermInput, MouseReports) {
    std::string b =
        "\x1b[<35;10;4M"       // motion, no button
        "\x1b[<0;11;4M"        // left down
        "\x1b[<32;12;5M"       // motion with left held
        "\x1b[<0;12;5m"        // left up
        "\x1b[<2;3;2M"         // right down
        "\x1b[<64;3;2M"        // wheel: ignored
        "\x1b[M\x20\x41\x35"   // X10: left down at 33, 21
        "\x1b[M\x23\x42\x35";  // X10: release
    std::vector<TermEvent> ev;
    pc::decode_term_input(b, false, ev);
    struct Want {
        TermEvent::Kind kind;
        int col, row, button;
        bool down;
    };
    const Want want[] = {
        {TermEvent::MouseMove, 10, 4, 0, false},     {TermEvent::MouseButton, 11, 4, 0, true},
        {TermEvent::MouseMove, 12, 5, 0, false},     {TermEvent::MouseButton, 12, 5, 0, false},
        {TermEvent::MouseButton, 3, 2, 2, true},     {TermEvent::MouseButton, 33, 21, 0, true},
        {TermEvent::MouseButton, 34, 21, -1, false},
    };
    ASSERT_EQ(ev.size(), std::size(want));
    for (size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].kind, want[i].kind) << i;
        EXPECT_EQ(ev[i].col, want[i].col) << i;
        EXPECT_EQ(ev[i].row, want[i].row) << i;
        if (ev[i].kind == TermEvent::MouseButton) {
            EXPECT_EQ(ev[i].button, want[i].button) << i;
            EXPECT_EQ(ev[i].down, want[i].down) << i;
        }
    }
}

}  // namespace
