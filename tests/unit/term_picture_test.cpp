// The frame as the terminal shows it: the picture's place at 4:3, the
// colours, and the bytes of each frame replayed through a small terminal
// model, so a frame drawn by difference must look exactly like one drawn
// whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/hosts/term_backend.h"

namespace {

// A terminal that understands what the picture uses: cursor position and
// forward moves, clearing, colours, and the blank and block characters.
struct Screen {
    // 0xDEFA17 marks a colour nobody has set. It cannot be mistaken for a palette colour: rgb_of
    // never yields a 0xDE byte, since 55 widens to 0xDF and 54 to 0xDB.
    struct Cell {
        char32_t ch = ' ';
        uint32_t fg = 0xDEFA17, bg = 0xDEFA17;  // the default colours
    };
    int cols, rows;
    std::vector<Cell> cells;
    // Cursor and colours persist between calls to feed, as on a real terminal. Both positions
    // count from zero. There is no wrapping: col may equal cols after the last column is written,
    // and only a further character there fails.
    int col = 0, row = 0;
    uint32_t fg = 0xDEFA17, bg = 0xDEFA17;

    Screen(int c, int r) : cols(c), rows(r), cells(size_t(c * r)) {}

    // Colours as the picture gives them: 0xRRGGBB, or 0x1000000 + index.
    void sgr(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == 0) {
                fg = bg = 0xDEFA17;
            } else if ((p[i] == 38 || p[i] == 48) && i + 1 < p.size()) {
                uint32_t& dst = p[i] == 38 ? fg : bg;
                // True colour takes five parameters, 38;2;R;G;B. Adding 4 leaves i on the last of
                // them and the loop's own step moves past it. With {0, 38, 2, 255, 0, 0}, i is 1
                // here, fg becomes 0xFF0000 and i ends at 5.
                if (p[i + 1] == 2 && i + 4 < p.size()) {
                    dst = uint32_t(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
                    i += 4;
                } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                    // The offset lies above the 24 bits of an RGB value, so index 16 (0x1000010)
                    // never compares equal to the RGB colour 0x000010.
                    dst = 0x1000000u | uint32_t(p[i + 2]);
                    i += 2;
                } else {
                    ADD_FAILURE() << "bad colour";
                }
            } else {
                ADD_FAILURE() << "unexpected SGR " << p[i];
            }
        }
    }

    // Replays the bytes one sequence or character at a time. A failed ASSERT leaves only this
    // function, so the calling test carries on with the screen as far as it was drawn.
    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = uint8_t(s[i]);
            if (c == 0x1B) {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[');
                // Parameters are digits and semicolons, all below 0x40, so the first byte from
                // 0x40 to 0x7E is the command letter.
                size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
                ASSERT_LT(j, s.size());
                std::string body = s.substr(i + 2, j - i - 2);
                std::vector<int> p;
                size_t k = 0;
                // The last parameter sets k to one past the body's size, which ends the loop.
                // "10;5" gives 10 with k = 3, then 5 with k = 5. An empty body gives no parameters
                // at all.
                while (k <= body.size() && !body.empty()) {
                    size_t e = body.find(';', k);
                    if (e == std::string::npos) e = body.size();
                    p.push_back(std::atoi(body.substr(k, e - k).c_str()));
                    k = e + 1;
                }
                switch (s[j]) {
                    case 'H':
                        ASSERT_EQ(p.size(), 2u);
                        // The sequence counts rows and columns from 1, the model from 0.
                        row = p[0] - 1;
                        col = p[1] - 1;
                        break;
                    case 'C':
                        // The cells passed over keep what they had, so a wrongly skipped cell
                        // stays stale and shows up when screens are compared.
                        col += p.empty() ? 1 : p[0];
                        break;
                    case 'J':
                        ASSERT_EQ(p, std::vector<int>{2});
                        // Clearing paints with the current colours, so a reset has to come first
                        // for the border to get the default ones. The cursor stays where it is.
                        for (Cell& cell : cells) cell = Cell{' ', fg, bg};
                        break;
                    case 'm':
                        sgr(p.empty() ? std::vector<int>{0} : p);
                        break;
                    default:
                        FAIL() << "unexpected sequence " << body << s[j];
                }
                i = j + 1;
                continue;
            }
            char32_t ch = c;
            if (c >= 0x80) {
                ASSERT_EQ(c, 0xE2);
                // Joins the payload bits of a three-byte UTF-8 character: E2 96 80 gives 0x2000 |
                // 0x580 | 0 = 0x2580, the upper half block.
                ch = char32_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
                i += 3;
            } else {
                ++i;
            }
            ASSERT_TRUE(ch == ' ' || ch == 0x2580 || ch == 0x2584 || ch == 0x2588);
            ASSERT_GE(row, 0);
            ASSERT_LT(row, rows);
            ASSERT_GE(col, 0);
            ASSERT_LT(col, cols) << "written past the right edge";
            cells[size_t(row * cols + col)] = Cell{ch, fg, bg};
            ++col;
        }
    }

    // The colours of the upper and lower half of a cell as they look.
    uint32_t half(int c, int r, bool lower) const {
        const Cell& cell = cells[size_t(r * cols + c)];
        // The foreground fills the upper half for 0x2580, the lower for 0x2584 and both for
        // 0x2588; a blank shows only background. Comparing halves lets two screens match when they
        // reach the same look with different characters.
        switch (cell.ch) {
            case 0x2580:
                return lower ? cell.bg : cell.fg;
            case 0x2584:
                return lower ? cell.fg : cell.bg;
            case 0x2588:
                return cell.fg;
            default:
                return cell.bg;
        }
    }
};

// A palette of distinct, fully saturated colours: entry i is
// (i & 63, (i * 7) & 63, (i * 13) & 63).
void test_palette(uint8_t (*dac)[3]) {
    // Components have six bits, 0 to 63, like the VGA DAC. Only the low six bits of i matter, so
    // entry 64 equals entry 0. Entry 63 is (63, 57, 51).
    for (int i = 0; i < 256; ++i) {
        dac[i][0] = uint8_t(i & 63);
        dac[i][1] = uint8_t((i * 7) & 63);
        dac[i][2] = uint8_t((i * 13) & 63);
    }
}

uint32_t rgb_of(const uint8_t (*dac)[3], int i) {
    // Widens six bits to eight by repeating the top two bits at the bottom, so that 0 stays 0 and
    // 63 becomes 252 | 3 = 255.
    auto w = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    return w(dac[i][0]) << 16 | w(dac[i][1]) << 8 | w(dac[i][2]);
}

TEST(TermPicture, FitsAtFourThirdsCentred) {
    struct Case {
        int cols, rows, width, height, left, top;
    };
    // A cell counts as two square pixels, one above the other. In 80x24 the 48 half rows allow 48
    // * 4 / 3 = 64 columns, leaving (80 - 64) / 2 = 8 at the left. In 60x40 the width allows 45
    // half rows, so 22 whole rows, which need 59 columns.
    const Case cases[] = {
        {80, 24, 64, 24, 8, 0},  // a classic terminal: height-bound
        {100, 30, 80, 30, 10, 0},   {140, 40, 107, 40, 16, 0},
        {60, 40, 59, 22, 0, 9},                          // narrow: width-bound
        {320, 120, 320, 120, 0, 0},                      // 320 x 240 half-cell pixels
        {3, 1, 3, 1, 0, 0},         {1, 1, 1, 1, 0, 0},  // never nothing
    };
    for (const Case& c : cases) {
        pc::TermLayout l = pc::fit_picture(c.cols, c.rows);
        EXPECT_EQ(l.width, c.width) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.height, c.height) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.left, c.left) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.top, c.top) << c.cols << "x" << c.rows;
    }
}

TEST(TermPicture, NearestOf256Colours) {
    struct Case {
        uint8_t r, g, b, index;
    };
    // The expected indexes all come from the colour cube (16 to 231) or the grey ramp (232 up).
    // Grey 100 goes to 241, whose level 98 is nearer than the cube's 95.
    const Case cases[] = {
        {0, 0, 0, 16},    {255, 255, 255, 231}, {255, 0, 0, 196},     {0, 255, 0, 46},
        {0, 0, 255, 21},  {95, 135, 175, 67},   {128, 128, 128, 244}, {8, 8, 8, 232},
        {250, 5, 5, 196}, {100, 100, 100, 241},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::nearest_xterm256(c.r, c.g, c.b), c.index)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(TermPicture, OneLitPixelShowsInExactlyOneHalfCell) {
    // Shrunk to a terminal's size, a single spark on black is neither lost
    // nor doubled, wherever it is.
    uint8_t dac[256][3];
    test_palette(dac);
    const int spots[][2] = {{0, 0}, {319, 199}, {160, 100}, {4, 7}, {317, 3}, {1, 198}};
    for (auto [cols, rows] : {std::pair{80, 24}, std::pair{100, 30}, std::pair{61, 47}}) {
        for (auto& s : spots) {
            std::vector<uint8_t> vram(pc::kVideoBytes, 0);
            // Pixels are stored row by row, 320 bytes each, so spot (319, 199) is byte 63999.
            vram[size_t(s[1] * 320 + s[0])] = 63;  // bright
            pc::TermPicture pic;
            pic.resize(cols, rows);
            std::string out;
            pic.encode(vram.data(), dac, true, out);
            Screen scr(cols, rows);
            scr.feed(out);
            const pc::TermLayout& l = pic.layout();
            int lit = 0, black = 0;
            for (int r = 0; r < l.height; ++r)
                for (int c = 0; c < l.width; ++c)
                    for (bool lower : {false, true}) {
                        uint32_t v = scr.half(l.left + c, l.top + r, lower);
                        // The match is exact: a spark blended with its black surroundings would
                        // count as neither lit nor black, and both totals below would be wrong.
                        if (v == rgb_of(dac, 63)) {
                            ++lit;
                            // The spark sits where it is in the frame.
                            EXPECT_NEAR(double(c) / l.width, s[0] / 320.0, 1.0 / l.width + 1e-9);
                            EXPECT_NEAR((2.0 * r + lower) / (2 * l.height), s[1] / 200.0,
                                        1.0 / (2 * l.height) + 1e-9);
                        } else if (v == rgb_of(dac, 0)) {
                            ++black;
                        }
                    }
            EXPECT_EQ(lit, 1) << cols << "x" << rows << " spark at " << s[0] << "," << s[1];
            // Every other half cell of the picture must be pure black: 2 * 64 * 24 - 1 = 3071 of
            // them at 80x24.
            EXPECT_EQ(black, 2 * l.width * l.height - 1);
        }
    }
}

TEST(TermPicture, DrawingByDifferenceLooksLikeDrawingWhole) {
    // Random scenes changing by random amounts, palette changes included:
    // after every frame the terminal fed only the differences shows what a
    // terminal shown the frame whole shows.
    std::mt19937 rng(7);
    uint8_t dac[256][3];
    test_palette(dac);
    // Each colour mode starts with a new picture and a blank screen, while the palette and the
    // random sequence carry on from the mode before. The fixed seed makes a failure repeatable.
    for (bool truecolor : {true, false}) {
        const int cols = 90, rows = 28;
        std::vector<uint8_t> vram(pc::kVideoBytes, 0);
        pc::TermPicture live;
        live.resize(cols, rows);
        Screen shown(cols, rows);
        for (int frame = 0; frame < 40; ++frame) {
            // Every fifth frame rewrites much of the scene; the others touch at most 399 pixels,
            // so both large and small differences are covered.
            int changes = frame % 5 == 0 ? 64000 : int(rng() % 400);
            for (int k = 0; k < changes; ++k) vram[rng() % pc::kVideoBytes] = uint8_t(rng() % 8);
            // The scene uses only indexes 0 to 7, so this alters a colour that may be on screen
            // even where no pixel changed. A difference based on pixel indexes alone would miss
            // it.
            if (frame % 7 == 3) dac[rng() % 8][rng() % 3] = uint8_t(rng() % 64);
            std::string diff;
            live.encode(vram.data(), dac, truecolor, diff);
            shown.feed(diff);

            // A new picture has no earlier frame to differ from, so its output draws everything
            // and serves as the reference for the long-lived one.
            pc::TermPicture whole;
            whole.resize(cols, rows);
            std::string full;
            whole.encode(vram.data(), dac, truecolor, full);
            Screen fresh(cols, rows);
            fresh.feed(full);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    for (bool lower : {false, true})
                        ASSERT_EQ(shown.half(c, r, lower), fresh.half(c, r, lower))
                            << "frame " << frame << " cell " << c << "," << r
                            << (truecolor ? " truecolor" : " 256 colours");
            // Frame 0 is itself drawn whole, and the other large changes may leave little to skip,
            // so only the small ones must come out shorter.
            if (frame % 5 != 0) {
                EXPECT_LT(diff.size(), full.size()) << "frame " << frame;
            }
        }
    }
}

TEST(TermPicture, ColoursAndWhatIsWritten) {
    uint8_t dac[256][3];
    test_palette(dac);
    std::vector<uint8_t> vram(pc::kVideoBytes);
    for (size_t i = 0; i < vram.size(); ++i) vram[i] = uint8_t(i * 31 % 251);
    pc::TermPicture pic;
    pic.resize(80, 24);
    std::string out;
    pic.encode(vram.data(), dac, false, out);
    // rfind with position 0 tests for a prefix. The reset has to precede the clear, which fills
    // the screen with the current background.
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a first frame clears the screen";
    EXPECT_EQ(out.find(";2;"), std::string::npos) << "truecolor codes in 256-colour mode";
    EXPECT_NE(out.find("38;5;"), std::string::npos);

    // The same frame again: nothing to write.
    std::string again;
    // The picture remembers what it last wrote, so unchanged pixels, palette and colour mode must
    // produce not a single byte.
    pic.encode(vram.data(), dac, false, again);
    EXPECT_EQ(again, "");

    // A resize redraws in full, in the new place.
    pic.resize(100, 30);
    std::string resized;
    pic.encode(vram.data(), dac, true, resized);
    EXPECT_EQ(resized.rfind("\x1b[0m\x1b[2J", 0), 0u);
    Screen scr(100, 30);
    scr.feed(resized);
    // At 100x30 the picture is 80 columns wide from column 10 and fills all 30 rows. Columns 10
    // and 89 are therefore its edges, and 9 and 90 the first border columns on either side.
    EXPECT_EQ(scr.half(9, 5, false), 0xDEFA17u) << "the border stays in the default colours";
    EXPECT_NE(scr.half(10, 5, false), 0xDEFA17u);
    EXPECT_NE(scr.half(89, 29, true), 0xDEFA17u);
    EXPECT_EQ(scr.half(90, 29, true), 0xDEFA17u);
}

}  // namespace
