// SPDX-License-Identifier: MIT
// The keyboard device and the key table, linked with the machine's core
// library alone (no host, no SDL): typed text decoded once from UTF-8 into
// code page 437 keys, keys the PC cannot type dropped, Alt combinations as
// extended keys, and the one schedule of scripted input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/bios_keys.h"
#include "platform/devices/keyboard.h"
#include "platform/machine/schedule.h"

namespace {

std::vector<int> typed(const std::string& utf8) {
    pc::Keyboard k;
    k.type_text(utf8);
    std::vector<int> got;
    while (k.has_key()) got.push_back(k.read());
    return got;
}

TEST(CoreKeyboard, TypedTextIsDecodedOnceIntoCodePageKeys) {
    struct Case {
        std::string text;
        std::vector<int> keys;
    } cases[] = {
        {"p1", {'p', '1'}},
        {"\xC3\xA9", {0x82}},            // é
        {"\xE2\x96\x91", {0xB0}},        // ░ light shade
        {"a\xE2\x82\xACz", {'a', 'z'}},  // € has no key: dropped
        {"\xF0\x9F\x98\x80", {}},        // an emoji: dropped
        {"x\xE9y", {'x', 'y'}},          // a stray Latin-1 byte is no character
        {"\xC3", {}},                    // cut short
        {"\xC0\xAF", {}},                // overlong '/': no character
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.text), c.keys) << c.text;
}

TEST(CoreKeyboard, NoKeyWordIsNoKey) {
    pc::Keyboard k;
    k.push(0);
    EXPECT_FALSE(k.has_key()) << "0 is no key, not an extended key";
    k.push(pc::bios_key::kUp);
    ASSERT_TRUE(k.has_key());
    EXPECT_EQ(k.read(), 0);
    EXPECT_EQ(k.read(), 0x48);
    EXPECT_FALSE(k.has_key());
}

TEST(CoreKeyboard, AltLettersAndDigitsAreExtendedKeys) {
    struct Case {
        char32_t ch;
        uint16_t word;
    } cases[] = {{'x', 0x2D00}, {'X', 0x2D00}, {'q', 0x1000}, {'m', 0x3200},
                 {'1', 0x7800}, {'0', 0x8100}, {'+', 0}};
    for (const auto& c : cases) EXPECT_EQ(pc::bios_key::with_alt(c.ch), c.word) << char(c.ch);
}

TEST(CoreSchedule, DueOrderWithSnapshotsFirstAtTheSameMoment) {
    pc::Schedule s;
    auto at_poll = [](uint64_t n) {
        pc::When w;
        w.kind = pc::When::Poll;
        w.poll = n;
        return w;
    };
    pc::InputEvent late, early;
    late.when = at_poll(5);
    early.when = at_poll(2);
    s.add(late);
    s.add(early);
    s.add_snapshot(at_poll(2));
    pc::Schedule::Entry* e = s.due_at_poll(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, pc::Schedule::Entry::Snapshot);
    s.mark_done(*e);
    e = s.due_at_poll(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, pc::Schedule::Entry::Input);
    s.mark_done(*e);
    EXPECT_EQ(s.due_at_poll(4), nullptr);
    EXPECT_FALSE(s.input_done());
    // A key wait with nothing timed to come takes the next poll input now.
    e = s.next_poll_input();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->when.poll, 5u);
    s.mark_done(*e);
    EXPECT_TRUE(s.input_done());
}

}  // namespace
