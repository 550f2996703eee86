// SPDX-License-Identifier: MIT
#pragma once
// The BIOS key words of the PC keyboard: scan code in the high byte,
// character in the low one (0 for an extended key, whose scan code the DOS
// runtime hands over as a second key). Every host maps its keys through
// these names, and --input takes them by name.

#include <cstdint>
#include <string_view>

namespace pc::bios_key {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kShiftTab = 0x0F00;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kPgUp = 0x4900;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kInsert = 0x5200;
constexpr uint16_t kDelete = 0x5300;
// F1..F10 have consecutive scan codes; F11 and F12 came later.
constexpr uint16_t kF1 = 0x3B00;
constexpr uint16_t kF11 = 0x8500;
constexpr uint16_t kF12 = 0x8600;
constexpr uint16_t function_key(int n) {
    return n <= 10 ? uint16_t(kF1 + ((n - 1) << 8)) : n == 11 ? kF11 : kF12;
}

struct NamedKey {
    std::string_view name;
    uint16_t word;
};

// The keys --input names, in the order the help lists them.
inline constexpr NamedKey kNamed[] = {
    {"Esc", kEsc},
    {"Enter", kEnter},
    {"Space", kSpace},
    {"Tab", kTab},
    {"Backspace", kBackspace},
    {"Up", kUp},
    {"Down", kDown},
    {"Left", kLeft},
    {"Right", kRight},
    {"Home", kHome},
    {"End", kEnd},
    {"PgUp", kPgUp},
    {"PgDn", kPgDn},
    {"Insert", kInsert},
    {"Delete", kDelete},
    {"F1", function_key(1)},
    {"F2", function_key(2)},
    {"F3", function_key(3)},
    {"F4", function_key(4)},
    {"F5", function_key(5)},
    {"F6", function_key(6)},
    {"F7", function_key(7)},
    {"F8", function_key(8)},
    {"F9", function_key(9)},
    {"F10", function_key(10)},
    {"F11", kF11},
    {"F12", kF12},
};

// The key word for a named key, or for one printable ASCII character; false
// when there is no such key.
bool for_name(std::string_view name, uint16_t& word);

// The key word for a typed character (a Unicode code point): Esc, Enter,
// Backspace, Tab and Space with their scan codes, control characters and
// printable ASCII as themselves, the rest as their code page 437 byte. 0 when
// the PC keyboard cannot type it.
uint16_t for_char(char32_t ch);

// Alt with a letter or digit: the extended key of that key's scan code
// (character 0). 0 for other characters.
uint16_t with_alt(char32_t ch);

}  // namespace pc::bios_key
