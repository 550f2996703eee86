// SPDX-License-Identifier: MIT
#pragma once
// Code page 437, the character set of the emulated text screen, and its way
// to and from the Unicode text a Linux terminal speaks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// The Unicode code point shown for a code page byte: 0x00 is a blank cell
// (U+0020), 0x01..0x1F and 0x7F are the code page's graphic symbols rather
// than control codes, and 0xFF is the no-break space U+00A0.
char32_t cp437_to_unicode(uint8_t ch);

// Appends the UTF-8 form of a code point; surrogates and values past
// U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// The UTF-8 text for one code page byte.
std::string cp437_to_utf8(uint8_t ch);

// The code page byte for a Unicode code point, or -1 when it has none (used to
// turn typed UTF-8 text back into key codes). Code points below U+0080 map to
// themselves, control codes included, so typed Enter, Tab and Escape survive.
int unicode_to_cp437(char32_t cp);

// Decodes the UTF-8 sequence at the front of `bytes` (`n` of them). Returns
// its length with the code point in `cp`; 0 when the sequence is cut short
// (more bytes are to come); 1 with U+FFFD for a byte that starts no valid
// sequence.
size_t utf8_decode(const char* bytes, size_t n, char32_t& cp);

}  // namespace pc
