// SPDX-License-Identifier: MIT
#include "platform/devices/bios_keys.h"

#include "platform/devices/cp437.h"

namespace pc::bios_key {

bool for_name(std::string_view name, uint16_t& word) {
    for (const auto& k : kNamed) {
        if (name == k.name) {
            word = k.word;
            return true;
        }
    }
    if (name.size() == 1 && name[0] >= 0x20 && name[0] <= 0x7E) {
        word = uint8_t(name[0]);
        return true;
    }
    return false;
}

uint16_t for_char(char32_t ch) {
    switch (ch) {
        case 27:
            return kEsc;
        case 13:
            return kEnter;
        case 8:
            return kBackspace;
        case 9:
            return kTab;
        case ' ':
            return kSpace;
        default:
            break;
    }
    if (ch < 0x7F) return uint16_t(ch);  // control characters and ASCII
    int b = unicode_to_cp437(ch);
    return b > 0 ? uint16_t(b) : 0;
}

uint16_t with_alt(char32_t ch) {
    // Scan codes of the letter keys, row by row of the keyboard.
    static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (ch >= 'a' && ch <= 'z') return uint16_t(kLetters[ch - 'a'] << 8);
    if (ch >= 'A' && ch <= 'Z') return uint16_t(kLetters[ch - 'A'] << 8);
    // Alt with the digits of the top row: 1..9 are 0x78..0x80, 0 is 0x81.
    if (ch >= '1' && ch <= '9') return uint16_t((0x78 + (ch - '1')) << 8);
    if (ch == '0') return 0x8100;
    return 0;
}

}  // namespace pc::bios_key
