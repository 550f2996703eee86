// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/devices/cp437.h"
#include "platform/devices/font8x8.h"

namespace {

// Checks the 8x8 glyphs and the CP437 mapping against fixed expectations. The glyph tests fetch
// eight row bytes per character and judge only their shape, with a helper that calls a glyph blank
// when all eight rows are zero. The mapping tests turn bytes into Unicode, back again, and on to
// UTF-8. The tests share no state, so their order does not matter.
bool blank(const uint8_t* g) {
    for (int y = 0; y < 8; ++y) {
        if (g[y] != 0) return false;
    }
    return true;
}

TEST(Font8x8, PrintableAsciiIsDrawnDistinctAndSpaced) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const uint8_t* g = pc::glyph8x8(uint8_t(c));
        // The equality works both ways: the space must be blank and every other character in the
        // range must not be.
        EXPECT_EQ(blank(g), c == ' ') << "char 0x" << std::hex << c;
        for (int y = 0; y < 8; ++y) {
            // Bit 0 is the rightmost column; keeping it clear leaves a gap between neighbouring
            // letters.
            EXPECT_EQ(g[y] & 0x01, 0) << "char '" << char(c) << "' touches column 7, row " << y;
        }
        // Stopping below c compares each pair once, 4465 pairs for the 95 characters.
        for (int d = 0x20; d < c; ++d) {
            EXPECT_NE(std::memcmp(g, pc::glyph8x8(uint8_t(d)), 8), 0)
                << "'" << char(c) << "' looks like '" << char(d) << "'";
        }
    }
}

TEST(Font8x8, LinesAndShadesFillTheirCells) {
    for (uint8_t c : {0xB0, 0xB1, 0xB2, 0xB3, 0xBA, 0xBB, 0xBC, 0xBF, 0xC0, 0xC4, 0xC8, 0xC9, 0xCD,
                      0xD9, 0xDA, 0xDB, 0xF9}) {
        // The unary plus promotes the byte to int, so the message shows a number instead of a raw
        // character.
        EXPECT_FALSE(blank(pc::glyph8x8(c))) << "char 0x" << std::hex << +c;
    }
    for (uint8_t c : {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xFF}) {
        EXPECT_TRUE(blank(pc::glyph8x8(c))) << "char 0x" << std::hex << +c;
    }
    // Straight lines run edge to edge so that neighbouring cells join up.
    for (uint8_t c : {0xC4, 0xCD}) {
        const uint8_t* g = pc::glyph8x8(c);
        // std::find returns g + 8 when no row has all eight pixels set.
        EXPECT_NE(std::find(g, g + 8, 0xFF), g + 8) << "char 0x" << std::hex << +c;
    }
    for (uint8_t c : {0xB3, 0xBA}) {
        const uint8_t* g = pc::glyph8x8(c);
        // Without this check a blank glyph would pass the next one, since its eight zero rows are
        // equal too.
        EXPECT_NE(g[0], 0);
        EXPECT_EQ(std::count(g, g + 8, g[0]), 8) << "char 0x" << std::hex << +c;
    }
    const uint8_t* full = pc::glyph8x8(0xDB);
    EXPECT_EQ(std::count(full, full + 8, 0xFF), 8);
}

TEST(Cp437, EveryByteButTheBlankRoundTrips) {
    // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int b = 0x01; b <= 0xFF; ++b) {
        EXPECT_EQ(pc::unicode_to_cp437(pc::cp437_to_unicode(uint8_t(b))), b)
            << "byte 0x" << std::hex << b;
    }
    // 0x00 shows as a plain space; typed controls and ASCII are themselves.
    EXPECT_EQ(pc::cp437_to_unicode(0x00), U' ');
    EXPECT_EQ(pc::unicode_to_cp437(U' '), 0x20);
    EXPECT_EQ(pc::unicode_to_cp437(U'\r'), 0x0D);
    EXPECT_EQ(pc::unicode_to_cp437(0x1B), 0x1B);
    // -1 means the code point has no CP437 byte.
    EXPECT_EQ(pc::unicode_to_cp437(0x20AC), -1);
    EXPECT_EQ(pc::unicode_to_cp437(0x1F600), -1);
}

TEST(Cp437, SpotChecks) {
    struct Case {
        uint8_t byte;
        char32_t cp;
    };
    constexpr Case kCases[] = {
        {0x01, 0x263A}, {0x03, 0x2665}, {0x7F, 0x2302}, {'A', 0x0041},  {'~', 0x007E},
        {0x80, 0x00C7}, {0x9B, 0x00A2}, {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593},
        {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D}, {0xBF, 0x2510},
        {0xC0, 0x2514}, {0xC4, 0x2500}, {0xC5, 0x253C}, {0xC8, 0x255A}, {0xC9, 0x2554},
        {0xCD, 0x2550}, {0xCE, 0x256C}, {0xD9, 0x2518}, {0xDA, 0x250C}, {0xDB, 0x2588},
        {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0},
        {0xFF, 0x00A0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(pc::cp437_to_unicode(c.byte), c.cp) << "byte 0x" << std::hex << +c.byte;
    }
}

TEST(Cp437, Utf8Encoding) {
    struct Case {
        char32_t cp;
        const char* utf8;
    };
    constexpr Case kCases[] = {
        {U'A', "A"},
        {0x00E9, "\xC3\xA9"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x2554, "\xE2\x95\x94"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate is replaced
        {0x110000, "\xEF\xBF\xBD"},  // so is anything past the last plane
    };
    for (const Case& c : kCases) {
        // Starting from "x" shows that the text already in the string is kept.
        std::string out = "x";
        pc::append_utf8(out, c.cp);
        EXPECT_EQ(out, std::string("x") + c.utf8) << "U+" << std::hex << uint32_t(c.cp);
    }
    EXPECT_EQ(pc::cp437_to_utf8(0xC9), "\xE2\x95\x94");
    EXPECT_EQ(pc::cp437_to_utf8(0x82), "\xC3\xA9");
    EXPECT_EQ(pc::cp437_to_utf8('z'), "z");
}

}  // namespace
