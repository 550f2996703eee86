// SPDX-License-Identifier: MIT
#pragma once
// The one reader of what a terminal sends: it cuts the bytes into characters
// and escape sequences (CSI with its parameters and final byte, SS3, the
// string sequences APC, DCS and OSC, an Esc before any other byte) and says
// when a sequence is not complete yet. The key decoder and the reading of
// the terminal's answers are both built on it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace pc {

struct EscapeToken {
    enum Kind {
        Char,     // a character: `ch`, U+FFFD for a byte that starts none
        Esc,      // Esc on its own: before another Esc, or the last byte so far
        EscByte,  // Esc and one byte that starts no sequence: `ch` is that byte
        Csi,      // Esc [ `prefix` `params` `final`
        Ss3,      // Esc O `final`
        String,   // Esc `intro` `params` ending in ST (Esc \) or BEL
        Noise,    // a CSI sequence longer than the limit: its first `length` bytes
    };
    Kind kind = Char;
    // False when the bytes end inside it: more is to come (or, when no more
    // can, the caller decides what the part means).
    bool complete = true;
    size_t length = 0;  // bytes it takes; for an incomplete one, all that is there
    char32_t ch = 0;
    char intro = 0;           // String: '_' (APC), 'P' (DCS) or ']' (OSC)
    char prefix = 0;          // Csi: a private marker ('<', '=', '>', '?') before the numbers
    char final = 0;           // Csi, Ss3: the final byte
    std::string_view params;  // Csi: the bytes between prefix and final; String: the body
    // EscByte of a string's introducer ('_', 'P', ']') cut short by an Esc
    // that is no terminator: the bytes up to that Esc (the intro and the
    // body so far); 0 otherwise.
    size_t cut = 0;
};

// No bound on a CSI sequence's length.
constexpr size_t kNoEscapeLimit = ~size_t(0);

// The token at bytes[at]. A CSI sequence whose final byte is not among its
// first `limit` bytes is Noise of `limit` bytes, taken at once without
// waiting for its end.
EscapeToken scan_escape(std::string_view bytes, size_t at, size_t limit = kNoEscapeLimit);

// The numbers of a CSI parameter string, separated by ';' ("1;;22" is 1, 0,
// 22; "" is one 0). Each is the value of its leading digits (the first nine
// count); false when any holds more than digits.
bool csi_numbers(std::string_view params, std::vector<int>& out);

}  // namespace pc
