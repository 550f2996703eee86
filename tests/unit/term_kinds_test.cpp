// The terminal's kinds of picture, decoded as a terminal would: a sixel
// decoder and a kitty-graphics decoder paint what was sent onto a pixel
// screen, a cell model reads the block glyphs back into pixels; the result is
// compared with the frame. Also the terminal's answers, and output that never
// blocks.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/hosts/term_kinds.h"
#include "platform/hosts/term_picture.h"
#include "platform/machine/options.h"
#include "tests/support/run.h"

namespace {

// ------------------------------------------------------------------ frames

// A palette of distinct colours: entry i is (i & 63, (i * 7) & 63, (i * 13) & 63).
void test_palette(uint8_t (*dac)[3]) {
    // Each component is masked to 0..63, the six bits a DAC entry holds. Entry 0 is black and
    // entry 63 is (63, 57, 51), the dark and the lit colour of the single-pixel block test.
    for (int i = 0; i < 256; ++i) {
        dac[i][0] = uint8_t(i & 63);
        dac[i][1] = uint8_t((i * 7) & 63);
        dac[i][2] = uint8_t((i * 13) & 63);
    }
}

// Widens six bits to eight by copying the top two bits into the bottom, so both ends of the range
// are kept: 0 gives 0, 32 gives 128 | 2 = 130, 63 gives 252 | 3 = 255. The argument must not
// exceed 63, or its high bits are cut off by the cast.
uint8_t to8(uint8_t v) {
    return uint8_t((v << 2) | (v >> 4));
}

// Packed as 0xRRGGBB, the same layout that KittyScreen::Image::shown and BlockScreen::pixel
// return, so the tests can compare them directly.
uint32_t rgb_of(const uint8_t (*dac)[3], int i) {
    return uint32_t(to8(dac[i][0])) << 16 | uint32_t(to8(dac[i][1])) << 8 | to8(dac[i][2]);
}

// The generator's raw output is reduced with % instead of a standard distribution, because mt19937
// gives the same numbers with every library and the distributions do not. A smaller `colours`
// leaves the higher indexes free for a test to write as values that are sure to differ.
std::vector<uint8_t> noise_frame(uint32_t seed, int colours = 256) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(64000);
    for (auto& p : v) p = uint8_t(rng() % uint32_t(colours));
    return v;
}

// The source pixel shown at (x, y) of a picture at whole scale n: the frame
// spread to 320 x 240 (4:3, one row in five twice), each pixel n x n.
uint8_t scaled(const std::vector<uint8_t>& vram, int n, int x, int y) {
    // The divisions must happen in this order: y / n first gives the row of the 240, then * 200 /
    // 240 rounds down to a frame row before * 320 turns it into an offset. With n = 2, y = 13 is
    // row 6 and shows frame row 5, while rows 0 and 1 both show frame row 0. Valid only for x <
    // 320 * n and y < 240 * n.
    return vram[size_t(y / n * 200 / 240 * 320 + x / n)];
}

// ------------------------------------------------------------------ sixel

// A terminal of cols x rows cells of cw x ch pixels that draws sixel images
// at the cursor and knows nothing else the picture might need: any other
// sequence or character (a line feed, a scroll, text) fails the test.
struct SixelScreen {
    int cols, rows, cw, ch;
    // Row-major over the whole screen, cols * cw entries a row. It keeps what earlier images drew,
    // so a partial update can be judged together with the picture it lands on.
    std::vector<int> reg;  // register drawn at each pixel, -1 none
    std::vector<uint32_t> rgb;
    // Zero-based cell position, -1 while unknown. image() refuses to draw at -1 and sets it back
    // to -1 afterwards, so the output has to position the cursor before every image.
    int cur_row = -1, cur_col = -1;
    struct Image {
        int top_px, left_px, width, height;
        std::map<int, uint32_t> defined;  // registers it defined: percent r g b packed
    };
    // In the order they were drawn. The tests empty this list before an update to count only that
    // update's images; the pixels in `reg` and `rgb` stay.
    std::vector<Image> images;
    int lowest_px = -1;  // the lowest row any band reached

    SixelScreen(int c, int r, int w, int h)
        : cols(c),
          rows(r),
          cw(w),
          ch(h),
          reg(size_t(c * w * r * h), -1),
          rgb(size_t(c * w * r * h), 0xDEFA17) {}

    // Splits sequence parameters at semicolons. An empty string gives no numbers, but an empty
    // field counts as 0: "0;1;" gives 0, 1, 0. BlockScreen uses it too.
    static std::vector<int> numbers(const std::string& s) {
        std::vector<int> p;
        size_t k = 0;
        // The <= lets an empty field after a final semicolon be counted; k passes s.size() only
        // once the last field has been taken.
        while (k <= s.size() && !s.empty()) {
            size_t e = s.find(';', k);
            if (e == std::string::npos) e = s.size();
            p.push_back(std::atoi(s.substr(k, e - k).c_str()));
            k = e + 1;
        }
        return p;
    }

    // Interprets one piece of output from start to end. Nothing is carried over between calls but
    // the screen itself, so each call must be given whole sequences. A failed ASSERT only returns
    // from this function, which is why the callers ask HasFatalFailure afterwards.
    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            ASSERT_EQ(s[i], '\x1b') << "a character outside a sequence at " << i;
            ASSERT_LT(i + 1, s.size());
            if (s[i + 1] == '[') {
                size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
                ASSERT_LT(j, s.size());
                std::string body = s.substr(i + 2, j - i - 2);
                char f = s[j];
                if (f == 'H') {
                    auto p = numbers(body);
                    ASSERT_EQ(p.size(), 2u);
                    // The sequence counts rows and columns from 1, the model from 0.
                    cur_row = p[0] - 1;
                    cur_col = p[1] - 1;
                } else if (f == 'J') {
                    ASSERT_EQ(body, "2");
                    // Clearing forgets all registers, so an encoder that clears and then sends
                    // only part of the picture leaves -1 behind, and expect_sixel_picture reports
                    // it.
                    std::fill(reg.begin(), reg.end(), -1);
                    std::fill(rgb.begin(), rgb.end(), 0xDEFA17);
                } else if (f == 'm') {
                    ASSERT_TRUE(body == "0" || body.empty());
                } else {
                    // Private mode 80 may be saved, reset and restored, but setting it with 'h'
                    // fails, as does any other mode.
                    ASSERT_TRUE(body == "?80" && (f == 'l' || f == 's' || f == 'r'))
                        << "unexpected sequence " << body << f;
                }
                i = j + 1;
            } else if (s[i + 1] == 'P') {
                // An image runs from ESC P to the terminator ESC \, and image() gets only the text
                // between them.
                size_t end = s.find("\x1b\\", i);
                ASSERT_NE(end, std::string::npos);
                image(s.substr(i + 2, end - i - 2));
                // An ASSERT in image() leaves only image(); without this check the loop would go
                // on over a half-drawn picture and bury the first message under others.
                if (testing::Test::HasFatalFailure()) return;
                i = end + 2;
            } else {
                FAIL() << "unexpected escape " << s[i + 1];
            }
        }
    }

    // Decodes one sixel image: parameters up to 'q', raster attributes, then colour and pixel data
    // in bands six rows high. The top left corner is the cursor's cell, so an image can start only
    // on a cell boundary.
    void image(const std::string& d) {
        ASSERT_GE(cur_row, 0) << "an image where the cursor is not known";
        size_t q = d.find('q');
        ASSERT_NE(q, std::string::npos);
        auto params = numbers(d.substr(0, q));
        ASSERT_GE(params.size(), 2u);
        ASSERT_EQ(params[1], 1) << "pixels not drawn must stay as they are";
        Image im{cur_row * ch, cur_col * cw, 0, 0, {}};
        size_t i = q + 1;
        // Reads digits at i and leaves i on the first character that is not one. With no digit
        // there it returns 0 and does not move.
        auto number = [&]() {
            int v = 0;
            while (i < d.size() && d[i] >= '0' && d[i] <= '9') v = v * 10 + (d[i++] - '0');
            return v;
        };
        // At i == d.size() a const string yields a null character, so data that ends early fails
        // this check and reads nothing out of bounds.
        ASSERT_EQ(d[i], '"') << "no raster attributes";
        ++i;
        std::vector<int> ra;
        for (;;) {
            ra.push_back(number());
            if (i < d.size() && d[i] == ';') {
                ++i;
                continue;
            }
            break;
        }
        ASSERT_EQ(ra.size(), 4u);
        EXPECT_EQ(ra[0], 1);
        EXPECT_EQ(ra[1], 1) << "square pixels";
        // The declared size is binding: a set pixel beyond it fails below, although the loop
        // itself would be able to draw it.
        im.width = ra[2];
        im.height = ra[3];
        // `band` is the pixel row, within the image, of the current band's top. `colour` is -1
        // until a register is selected, and drawing before that fails.
        int x = 0, band = 0, colour = -1;
        // Registers start out empty for every image, so each image must define those it uses. An
        // update cannot lean on definitions sent with an earlier picture.
        std::map<int, uint32_t> regs;
        while (i < d.size()) {
            char c = d[i];
            if (c == '#') {
                ++i;
                int n = number();
                // A semicolon after the number makes this a definition: "#7;2;100;0;0" defines
                // register 7 as full red, "#7" selects it. A definition does not select here, so
                // the data must also select the register before drawing.
                if (i < d.size() && d[i] == ';') {
                    ++i;
                    ASSERT_EQ(number(), 2) << "colours in RGB";
                    int v[3];
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_EQ(d[i], ';');
                        ++i;
                        v[k] = number();
                        ASSERT_LE(v[k], 100);
                    }
                    regs[n] = uint32_t(v[0] << 16 | v[1] << 8 | v[2]);
                } else {
                    // Checked before use because regs[colour] in the drawing loop would quietly
                    // create a missing register as black.
                    ASSERT_TRUE(regs.count(n)) << "register " << n << " used undefined";
                    colour = n;
                }
            } else if (c == '$') {
                // Back to the left edge of the same band, so that the next colour can fill in its
                // own pixels between those already drawn.
                x = 0;
                ++i;
            } else if (c == '-') {
                x = 0;
                band += 6;
                ++i;
            } else {
                int count = 1;
                if (c == '!') {
                    ++i;
                    // In a repeat such as "!10~" the count is followed by the sixel itself. c
                    // becomes that sixel and i points at it, so the ++i at the end of this branch
                    // serves both the repeated and the single form.
                    count = number();
                    c = d[i];
                }
                ASSERT_TRUE(c >= 63 && c <= 126) << "not a sixel: " << int(c);
                ASSERT_GE(colour, 0);
                // Six bits, the lowest being the top row of the band: 'B' is 66 - 63 = 3 and sets
                // the upper two rows, '?' is 0 and sets none.
                int bits = c - 63;
                for (int k = 0; k < 6; ++k) {
                    // Clear bits are skipped before the bounds checks, so the last band may reach
                    // below the image as long as it draws nothing there. In an image 20 rows high
                    // the band at 18 may set only its top two bits.
                    if (!(bits & (1 << k))) continue;
                    int py = im.top_px + band + k;
                    lowest_px = std::max(lowest_px, py);
                    ASSERT_LT(py, (rows - 1) * ch) << "a band reaches the last row";
                    ASSERT_LT(band + k, im.height) << "below the image";
                    for (int n = 0; n < count; ++n) {
                        int px = im.left_px + x + n;
                        ASSERT_LT(x + n, im.width) << "right of the image";
                        ASSERT_LT(px, cols * cw);
                        size_t at = size_t(py * cols * cw + px);
                        // A later colour overwrites an earlier one on the same pixel; what remains
                        // is what a viewer would see.
                        reg[at] = colour;
                        uint32_t p = regs[colour];
                        // Turns a percentage back into eight bits, rounded to nearest: 100 gives
                        // 255, 43 gives 110.
                        auto back = [](uint32_t pc) { return (pc * 255 + 50) / 100; };
                        rgb[at] = back(p >> 16) << 16 | back((p >> 8) & 0xFF) << 8 | back(p & 0xFF);
                    }
                }
                // The position advances even when no bit was set, which is how blank sixels skip
                // over pixels that belong to another colour.
                x += count;
                ++i;
            }
        }
        im.defined = regs;
        images.push_back(im);
        cur_row = cur_col = -1;  // where the cursor went is not to be relied on
    }
};

// The percent a DAC value should travel as.
uint32_t percent_rgb(const uint8_t (*dac)[3], int c) {
    // Rounded to the nearest percent: DAC value 32 widens to 130 and becomes 13127 / 255 = 51. The
    // three values are packed like the entries of Image::defined, so the two compare as plain
    // numbers.
    auto p = [](uint8_t v) { return uint32_t((to8(v) * 100 + 127) / 255); };
    return p(dac[c][0]) << 16 | p(dac[c][1]) << 8 | p(dac[c][2]);
}

// The picture on the sixel screen is the frame at whole scale n, placed at
// (left, top) pixels: every pixel's register is the frame's palette index.
void expect_sixel_picture(const SixelScreen& scr, const std::vector<uint8_t>& vram, int n, int left,
                          int top, const std::string& what) {
    // Registers are compared, not colours, so a wrong palette index is found even if it happens to
    // look the same. The caller must make sure that the picture lies within the screen at (left,
    // top), as the index is not checked here.
    int bad = 0;
    for (int y = 0; y < 240 * n; ++y)
        for (int x = 0; x < 320 * n; ++x) {
            // A pixel never drawn holds -1, which equals no palette index, so gaps count as
            // errors. All are counted but only the first three are reported one by one.
            int got = scr.reg[size_t((top + y) * scr.cols * scr.cw + left + x)];
            if (got != scaled(vram, n, x, y) && bad++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " shows " << got
                              << ", frame " << int(scaled(vram, n, x, y));
        }
    EXPECT_EQ(bad, 0) << what;
}

// `scale` is the expected result: the largest whole n with 320 * n within the width and 240 * n
// within the height less one row. For 111 x 38 cells of 9 x 18 that is the smaller of 999 / 320 =
// 3 and 666 / 240 = 2.
struct SixelCase {
    int cols, rows, cw, ch, scale;
};
// Screens and the scale that fits them, never into the last row.
const SixelCase kSixelCases[] = {
    {80, 24, 10, 20, 1},   // 800 x 460 above the last row
    {200, 60, 10, 20, 4},  // 2000 x 1180
    {100, 40, 6, 13, 1},   // xterm's fixed font: 600 x 507
    {111, 38, 9, 18, 2},   // 999 x 666
    {160, 50, 8, 16, 3},   // 1280 x 784
};

// A fresh encoder draws one noise frame for each screen, and SixelScreen paints it. Position and
// size are checked before the pixel comparison, because that indexes the screen by them.
TEST(SixelPicture, EveryPixelAtWholeScaleFourThirdsAboveTheLastRow) {
    uint8_t dac[256][3];
    test_palette(dac);
    auto vram = noise_frame(3);
    for (const SixelCase& c : kSixelCases) {
        std::string what = std::to_string(c.cols) + "x" + std::to_string(c.rows);
        pc::TermGeometry g{c.cols, c.rows, c.cw, c.ch};
        EXPECT_EQ(pc::sixel_scale(g), c.scale) << what;
        auto kind = pc::make_term_kind(pc::PictureKind::Sixel, true);
        kind->resize(g);
        std::string out;
        kind->encode(vram.data(), dac, out);
        SixelScreen scr(c.cols, c.rows, c.cw, c.ch);
        scr.feed(out);
        ASSERT_FALSE(testing::Test::HasFatalFailure()) << what;
        ASSERT_FALSE(scr.images.empty());
        int n = c.scale;
        // The picture may come as several images. The first is taken as its top left corner, so
        // the strips have to start with the topmost one.
        int top = scr.images[0].top_px, left = scr.images[0].left_px;
        EXPECT_EQ(scr.images[0].width, 320 * n) << what;
        // Centred to the cell.
        EXPECT_NEAR(left + 160 * n, c.cols * c.cw / 2, c.cw) << what;
        EXPECT_LE(top + 240 * n, (c.rows - 1) * c.ch) << what;
        expect_sixel_picture(scr, vram, n, left, top, what);
        // Every register an image defines is its DAC entry, in percent.
        for (const auto& im : scr.images)
            for (auto [reg, value] : im.defined)
                ASSERT_EQ(value, percent_rgb(dac, reg)) << what << " register " << reg;
    }
}

// One encoder and one screen live through the whole test. The encoder must remember what it sent,
// and the screen must still show the complete frame after every partial update.
TEST(SixelPicture, OnlyTheChangedStripsAreSentAgain) {
    uint8_t dac[256][3];
    test_palette(dac);
    const int cols = 111, rows = 38, cw = 9, ch = 18, n = 2;
    // Only indexes 0 to 15 are used, so the values from 200 up written below are a real change at
    // whichever pixel they land.
    auto vram = noise_frame(5, 16);
    auto kind = pc::make_term_kind(pc::PictureKind::Sixel, true);
    kind->resize(pc::TermGeometry{cols, rows, cw, ch});
    SixelScreen scr(cols, rows, cw, ch);
    std::string out;
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // The first, complete drawing fixes where the picture is; the later images cover only parts of
    // it and are placed relative to this.
    const int top = scr.images[0].top_px, left = scr.images[0].left_px;

    // The same frame: nothing at all.
    out.clear();
    kind->encode(vram.data(), dac, out);
    EXPECT_EQ(out, "");

    // One pixel: one image of the cell rows holding its scaled rows.
    struct Change {
        int x, y;
    };
    for (Change c : {Change{0, 0}, Change{319, 199}, Change{100, 77}, Change{5, 150}}) {
        vram[size_t(c.y * 320 + c.x)] = uint8_t(200 + c.x % 50);
        out.clear();
        scr.images.clear();
        kind->encode(vram.data(), dac, out);
        scr.feed(out);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(scr.images.size(), 1u) << c.x << "," << c.y;
        const auto& im = scr.images[0];
        // The screen rows the changed frame row can touch, the start rounded down and the end
        // rounded up. Row 77 at scale 2 covers 184.8 to 187.2, so the image must hold rows 184 up
        // to 188.
        int y0 = top + c.y * 240 * n / 200, y1 = top + ((c.y + 1) * 240 * n + 199) / 200;
        EXPECT_LE(im.top_px, y0);
        EXPECT_GE(im.top_px + im.height, y1);
        // One frame row is 2.4 screen rows high here and may straddle two cell rows; the 6 allows
        // for one more sixel band.
        EXPECT_LE(im.height, 2 * ch + 6) << "more than the strips of the change";
        EXPECT_EQ((im.top_px - top) % ch, 0) << "a strip not at a cell row";
        expect_sixel_picture(scr, vram, n, left, top, "after " + std::to_string(c.x));
    }

    // A palette entry changes: the strips with that colour are sent again
    // with the new register, the others not.
    std::fill(vram.begin(), vram.end(), 1);
    // The plain frame gives a baseline in which colour 7 is absent. The ten pixels then put it
    // into a single frame row, so the palette change below concerns that row's strips alone.
    out.clear();
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    for (int x = 40; x < 50; ++x) vram[size_t(120 * 320 + x)] = 7;
    out.clear();
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    // The frame stays as it is and only the palette differs, so an encoder that compares nothing
    // but pixel indexes would send nothing.
    dac[7][0] = 63;
    dac[7][1] = 0;
    out.clear();
    scr.images.clear();
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_EQ(scr.images.size(), 1u);
    EXPECT_LE(scr.images[0].height, 2 * ch + 6);
    EXPECT_EQ(scr.images[0].defined.at(7), percent_rgb(dac, 7));
    // Picks a pixel well inside the changed run: frame row 120 starts at screen row 288 of the
    // picture, and column 45 is the middle of 40 to 49.
    uint32_t now = scr.rgb[size_t((top + 120 * 240 * n / 200 + 1) * cols * cw + left + 45 * n)];
    // Blue is shifted out because the trip through percent may alter it: DAC value 27 widens to
    // 109, travels as 43 percent and comes back as 110. Full red and zero green survive exactly.
    EXPECT_EQ(now >> 8, 0xFF00u) << "the pixel shows the new red";
    expect_sixel_picture(scr, vram, n, left, top, "after the palette change");

    // A resize sends the whole picture again, cleared first.
    kind->resize(pc::TermGeometry{cols, rows, cw, ch});
    // The geometry is the same as before, so it is the resize call itself, not a changed size,
    // that must make the encoder forget what is on the screen.
    out.clear();
    kind->encode(vram.data(), dac, out);
    EXPECT_EQ(out.find("\x1b[0m\x1b[2J"), 0u);
}

// ------------------------------------------------------------------ kitty

std::vector<uint8_t> unbase64(const std::string& s) {
    // Six bits are added for each character, and a byte is taken off the top whenever eight are
    // waiting. For "TQ==" the values 19 and 16 make 1232 in 12 bits; 1232 >> 4 is 77, 'M', and the
    // four bits left over are dropped.
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;  // '=' padding
        acc = acc << 6 | uint32_t(v);
        bits += 6;
        // Older bits stay in acc above the waiting ones; the cast to uint8_t drops them, so acc
        // needs no masking.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

// A terminal that understands the kitty commands the picture uses: images
// transmitted and placed at the cursor (a=T), replaced by id, deleted.
struct KittyScreen {
    // `width` and `height` are in image pixels, while `c` and `r` are the cells the image is
    // stretched over and `row` and `col` the cell it starts at. `rgba` always has four bytes a
    // pixel, whichever format was sent.
    struct Image {
        int id = 0, placement = 0, width = 0, height = 0, row = 0, col = 0, c = 0, r = 0;
        std::vector<uint8_t> rgba;

        // The area it is shown over, in pixels, each pixel taking the
        // nearest of the image's (the terminal scales by nearest pixel).
        uint32_t shown(int x, int y, int cw, int ch, bool& opaque) const {
            // Rounds down, so at scale 2 the screen pixels 4 and 5 both show image pixel 2. x and
            // y count from the corner of the cell area and must lie inside it, which keeps ix
            // below width and iy below height.
            int ix = x * width / (c * cw), iy = y * height / (r * ch);
            const uint8_t* p = &rgba[(size_t(iy) * size_t(width) + size_t(ix)) * 4];
            opaque = p[3] == 255;
            return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    };
    // Keyed by image id: sending the same id again replaces the picture, while a new id without a
    // deletion would leave two and fail the size checks.
    std::map<int, Image> images;
    int cur_row = -1, cur_col = -1;
    int transmissions = 0, cleared = 0;
    // Empty means that no transmission is under way, which is how feed() tells a first chunk from
    // a later one.
    std::map<std::string, std::string> keys;  // of the command being received
    std::string payload;

    // Follows cursor moves and clears, and gathers graphics commands that may be split into
    // chunks. The keys of the first chunk describe the image; payloads are joined until a chunk
    // without m=1 arrives, and then complete() decodes the whole.
    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            ASSERT_EQ(s[i], '\x1b') << "a character outside a sequence";
            if (s[i + 1] == '[') {
                size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
                std::string body = s.substr(i + 2, j - i - 2);
                if (s[j] == 'H') {
                    size_t semi = body.find(';');
                    cur_row = std::atoi(body.c_str()) - 1;
                    cur_col = std::atoi(body.c_str() + semi + 1) - 1;
                } else if (s[j] == 'J') {
                    ++cleared;
                } else {
                    ASSERT_EQ(s[j], 'm') << "unexpected sequence " << body << s[j];
                }
                i = j + 1;
                continue;
            }
            ASSERT_EQ(s[i + 1], '_');
            ASSERT_EQ(s[i + 2], 'G');
            size_t end = s.find("\x1b\\", i);
            ASSERT_NE(end, std::string::npos);
            std::string body = s.substr(i + 3, end - i - 3);
            i = end + 2;
            size_t semi = body.find(';');
            std::string control = body.substr(0, semi);
            bool first = keys.empty();
            std::map<std::string, std::string> k;
            for (size_t a = 0; a < control.size();) {
                size_t e = control.find(',', a);
                if (e == std::string::npos) e = control.size();
                std::string kv = control.substr(a, e - a);
                k[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
                a = e + 1;
            }
            if (k.count("a") && k.at("a") == "d") {
                ASSERT_EQ(k["d"], "I");
                images.erase(std::atoi(k["i"].c_str()));
                continue;
            }
            if (first) {
                keys = k;
                payload.clear();
            } else {
                ASSERT_EQ(k.size(), 1u) << "a later chunk carries only m";
            }
            if (semi != std::string::npos) payload += body.substr(semi + 1);
            // With no semicolon, semi is npos and the unsigned sum wraps round to body.size(), so
            // the check still holds for a command without payload.
            ASSERT_LE(body.size() - semi - 1, 4096u) << "a chunk over 4096 bytes";
            // A missing m reads as an empty string and ends the transmission, so an image that
            // fits in one chunk need not say m=0.
            if (k["m"] == "1") continue;
            complete();
            // Only after complete(), which reads these keys; leaving them would make the next
            // image look like a later chunk of this one.
            keys.clear();
            if (testing::Test::HasFatalFailure()) return;
        }
    }

    // Turns the gathered command into an Image: base64, then zlib, then four bytes a pixel. Keys
    // that were not sent read as empty strings and so as 0.
    void complete() {
        EXPECT_EQ(keys["a"], "T");
        ASSERT_TRUE(keys["f"] == "24" || keys["f"] == "32");
        size_t bpp = keys["f"] == "32" ? 4 : 3;
        EXPECT_EQ(keys["o"], "z");
        EXPECT_EQ(keys["q"], "2") << "answers would arrive as input";
        EXPECT_EQ(keys["C"], "1") << "the cursor must not move";
        ASSERT_GE(cur_row, 0);
        Image im;
        im.id = std::atoi(keys["i"].c_str());
        im.placement = std::atoi(keys["p"].c_str());
        im.width = std::atoi(keys["s"].c_str());
        im.height = std::atoi(keys["v"].c_str());
        im.c = std::atoi(keys["c"].c_str());
        im.r = std::atoi(keys["r"].c_str());
        im.row = cur_row;
        im.col = cur_col;
        auto packed = unbase64(payload);
        // The buffer has exactly the declared size. Data that unpacks to more makes uncompress
        // fail, and data that unpacks to less is caught by the length check after it.
        std::vector<uint8_t> raw(size_t(im.width) * size_t(im.height) * bpp);
        uLongf len = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &len, packed.data(), uLong(packed.size())), Z_OK);
        ASSERT_EQ(len, raw.size());
        for (size_t i = 0; i < raw.size(); i += bpp) {
            im.rgba.insert(im.rgba.end(), raw.begin() + long(i), raw.begin() + long(i + 3));
            // Three-byte pixels have no alpha and are made opaque, so shown() need not know which
            // format arrived.
            im.rgba.push_back(bpp == 4 ? raw[i + 3] : 255);
        }
        images[im.id] = std::move(im);
        ++transmissions;
    }
};

// For each screen the same encoder sends a first frame, the same frame again, a changed one and at
// last the deletion, while one KittyScreen keeps count of images, transmissions and clears.
TEST(KittyPicture, TheFrameAtWholeScalePlacedOnceAndReplacedInPlace) {
    uint8_t dac[256][3];
    test_palette(dac);
    auto vram = noise_frame(11);
    struct Case {
        int cols, rows, cw, ch, scale;
    };
    // Unlike sixel pictures these may use the last row, so 80 x 24 cells of 10 x 20 reach scale 2
    // (480 / 240), where the sixel table has 1.
    for (Case c : {Case{80, 24, 10, 20, 2}, Case{111, 38, 9, 18, 2}, Case{200, 60, 10, 20, 5}}) {
        std::string what = std::to_string(c.cols) + "x" + std::to_string(c.rows);
        pc::TermGeometry g{c.cols, c.rows, c.cw, c.ch};
        EXPECT_EQ(pc::kitty_scale(g), c.scale) << what;
        auto kind = pc::make_term_kind(pc::PictureKind::Kitty, true);
        kind->resize(g);
        KittyScreen scr;
        std::string out;
        kind->encode(vram.data(), dac, out);
        scr.feed(out);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(scr.images.size(), 1u);
        // A copy, since the second transmission replaces the map's entry and the placement is
        // compared with the first one afterwards.
        const auto im = scr.images.begin()->second;
        int n = c.scale;
        // The cell area is a whole number of image pixels at scale n, and
        // holds the 4:3 picture at that scale.
        ASSERT_GT(im.c, 0);
        // Only then does every image pixel cover exactly n screen pixels. With cells 9 wide and n
        // = 2, 71 columns are 639 pixels, too few for 640; 72 are 648, an image 324 pixels wide
        // whose last 4 columns are padding.
        ASSERT_EQ(im.c * c.cw, im.width * n) << what;
        ASSERT_EQ(im.r * c.ch, im.height * n) << what;
        EXPECT_GE(im.width, 320);
        EXPECT_GE(im.height, 240);
        EXPECT_LE(im.col + im.c, c.cols);
        EXPECT_LE(im.row + im.r, c.rows);
        int bad = 0, seen_through = 0;
        for (int y = 0; y < im.r * c.ch; ++y)
            for (int x = 0; x < im.c * c.cw; ++x) {
                bool opaque;
                uint32_t got = im.shown(x, y, c.cw, c.ch, opaque);
                // The frame sits in the top left corner of the image, and everything to the right
                // of it and below it is padding.
                if (x < 320 * n && y < 240 * n) {
                    if (!opaque || got != rgb_of(dac, scaled(vram, n, x, y))) ++bad;
                } else if (!opaque) {
                    ++seen_through;
                }
            }
        EXPECT_EQ(bad, 0) << what;
        EXPECT_EQ(seen_through, im.r * c.ch * im.c * c.cw - 320 * n * 240 * n)
            << what << ": the padding is not transparent";

        // The same frame: nothing. A new one: the same image and placement
        // in the same place.
        out.clear();
        kind->encode(vram.data(), dac, out);
        EXPECT_EQ(out, "");
        auto next = vram;
        // Flipping the lowest bit always gives another index, and a neighbouring entry whose red
        // differs, so the change is certain to be visible.
        next[12345] ^= 1;
        out.clear();
        kind->encode(next.data(), dac, out);
        scr.feed(out);
        EXPECT_EQ(scr.transmissions, 2);
        ASSERT_EQ(scr.images.size(), 1u);
        EXPECT_EQ(scr.images.begin()->second.placement, im.placement);
        EXPECT_EQ(scr.images.begin()->second.row, im.row);
        EXPECT_EQ(scr.images.begin()->second.col, im.col);
        EXPECT_EQ(scr.cleared, 1) << "only the first frame clears";

        // Leaving deletes it.
        out.clear();
        kind->remove(out);
        scr.feed(out);
        EXPECT_TRUE(scr.images.empty());
    }
}

// With a cell size of 0 x 0 no whole scale can be worked out, so the frame goes out as it is, 320
// x 200, and the terminal stretches it over the cells. At two to one, 30 rows are as high as 60
// columns are wide, and 60 * 4 / 3 = 80 columns, leaving 10 on either side.
TEST(KittyPicture, UnknownCellSizeStretchesTheFrameOverAFourThirdsCellArea) {
    uint8_t dac[256][3];
    test_palette(dac);
    auto vram = noise_frame(12);
    auto kind = pc::make_term_kind(pc::PictureKind::Kitty, true);
    kind->resize(pc::TermGeometry{100, 30, 0, 0});
    KittyScreen scr;
    std::string out;
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    ASSERT_EQ(scr.images.size(), 1u);
    const auto& im = scr.images.begin()->second;
    EXPECT_EQ(im.width, 320);
    EXPECT_EQ(im.height, 200);
    // Cells twice as tall as wide: 80 x 30 is 4:3.
    EXPECT_EQ(im.c, 80);
    EXPECT_EQ(im.r, 30);
    EXPECT_EQ(im.col, 10);
    // A step of 997 samples 65 pixels spread over rows and columns. The image has no padding, so a
    // frame index is also an image index; only the red byte is compared.
    for (int i = 0; i < 64000; i += 997)
        EXPECT_EQ(uint32_t(im.rgba[size_t(i) * 4]), rgb_of(dac, vram[size_t(i)]) >> 16);
}

// ------------------------------------------------------------------ blocks

// A terminal of cells holding block glyphs, read back as pixels: each cell
// gw x gh pixels, set ones in the foreground colour.
struct BlockScreen {
    // Both colours are stored with the glyph, as pixel() needs them to colour set and clear
    // pixels. 0xDEFA17 stands for the terminal's default colour.
    struct Cell {
        char32_t ch = ' ';
        uint32_t fg = 0xDEFA17, bg = 0xDEFA17;
    };
    int cols, rows;
    std::vector<Cell> cells;
    int col = 0, row = 0;
    uint32_t fg = 0xDEFA17, bg = 0xDEFA17;
    BlockScreen(int c, int r) : cols(c), rows(r), cells(size_t(c * r)) {}

    // Draws output onto the cells as a terminal would, with a cursor and a current pair of colours
    // that last from one call to the next. Cells not written keep their old content, which is what
    // makes drawing by difference testable.
    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = uint8_t(s[i]);
            if (c == 0x1B) {
                ASSERT_EQ(s[i + 1], '[');
                size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
                std::string body = s.substr(i + 2, j - i - 2);
                std::vector<int> p = SixelScreen::numbers(body);
                switch (s[j]) {
                    case 'H':
                        row = p[0] - 1;
                        col = p[1] - 1;
                        break;
                    case 'C':
                        // Moves over cells without touching them, one if no number is given. The
                        // skipped cells go on showing what earlier output put there.
                        col += p.empty() ? 1 : p[0];
                        break;
                    case 'J':
                        // A clear fills the screen with the current colours, so they must be reset
                        // first if the margins are to have the default.
                        for (Cell& cell : cells) cell = Cell{' ', fg, bg};
                        break;
                    case 'm':
                        // One sequence may set several things in a row: "0;38;2;255;0;0" resets
                        // and then makes the foreground red. A colour takes five parameters as RGB
                        // or three as a palette index; k moves over all but the first of them, and
                        // the loop adds that one.
                        for (size_t k = 0; k < p.size(); ++k) {
                            if (p[k] == 0) {
                                fg = bg = 0xDEFA17;
                            } else {
                                uint32_t& dst = p[k] == 38 ? fg : bg;
                                if (p[k + 1] == 2) {
                                    dst = uint32_t(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
                                    k += 4;
                                } else {
                                    // The bit above the 24 of an RGB value marks a palette index,
                                    // so index 5 can never be mistaken for the colour 0x000005.
                                    dst = 0x1000000u | uint32_t(p[k + 2]);
                                    k += 2;
                                }
                            }
                        }
                        break;
                    default:
                        FAIL() << "unexpected sequence " << body << s[j];
                }
                i = j + 1;
                continue;
            }
            char32_t ch;
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // The lead byte gives its low bits and each following byte six more: E2 96 80 becomes
            // 2, 0x16 and 0, which is U+2580.
            ch = len == 1 ? c : len == 3 ? c & 0x0F : c & 0x07;
            for (int k = 1; k < len; ++k) ch = ch << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
            i += size_t(len);
            // The model does not wrap lines. The cursor may rest just past the last column, but
            // writing there fails.
            ASSERT_LT(col, cols) << "written past the right edge";
            cells[size_t(row * cols + col)] = Cell{ch, fg, bg};
            ++col;
        }
    }

    // Which of a cell's pixels a glyph sets, for a gw x gh grid (bit y*gw+x).
    static unsigned pattern(char32_t ch, int gw, int gh) {
        // Blank and full cells are settled first for all grids. In the sextant block the patterns
        // 0 and 63 have no glyph of their own.
        unsigned full = (1u << (gw * gh)) - 1;
        if (ch == ' ') return 0;
        if (ch == 0x2588) return full;
        if (gw == 1 && ch == 0x2580) return 1;
        if (gw == 1 && ch == 0x2584) return 2;
        if (gw == 2) {
            // Left and right halves, and the quadrants by their names.
            unsigned left = gh == 2 ? 0b0101 : 0b010101, right = left << 1;
            if (ch == 0x258C) return left;
            if (ch == 0x2590) return right;
            if (gh == 2) {
                switch (ch) {
                    case 0x2580:
                        return 0b0011;  // upper half
                    case 0x2584:
                        return 0b1100;  // lower half
                    case 0x2596:
                        return 0b0100;  // lower left
                    case 0x2597:
                        return 0b1000;  // lower right
                    case 0x2598:
                        return 0b0001;  // upper left
                    case 0x259D:
                        return 0b0010;  // upper right
                    case 0x2599:
                        return 0b1101;  // upper left, lower left and right
                    case 0x259A:
                        return 0b1001;  // upper left and lower right
                    case 0x259B:
                        return 0b0111;  // upper left and right, lower left
                    case 0x259C:
                        return 0b1011;  // upper left and right, lower right
                    case 0x259E:
                        return 0b0110;  // upper right and lower left
                    case 0x259F:
                        return 0b1110;  // upper right, lower left and right
                }
            } else if (ch >= 0x1FB00 && ch <= 0x1FB3B) {
                // BLOCK SEXTANT-n...: the sextants 1..62 in order, the two
                // halves left out.
                unsigned k = 0;
                // Counts through the patterns to find the one at the glyph's offset. The left half
                // is 21 and the right half 42, so offset 20, U+1FB14, is pattern 22 and not 21;
                // the last offset, 59, is pattern 62.
                for (unsigned p = 1; p < 63; ++p) {
                    if (p == left || p == right) continue;
                    if (k++ == unsigned(ch - 0x1FB00)) return p;
                }
            }
        }
        // Does not stop the test: the failure is recorded and the cell is read as blank.
        ADD_FAILURE() << "not a glyph of this kind: U+" << std::hex << uint32_t(ch);
        return 0;
    }

    // The colour of pixel (x, y) of the cell grid.
    uint32_t pixel(int x, int y, int gw, int gh) const {
        // x and y count over the whole screen, not the picture, so callers add the picture's left
        // and top, multiplied by the grid size of a cell.
        const Cell& cell = cells[size_t((y / gh) * cols + x / gw)];
        unsigned p = pattern(cell.ch, gw, gh);
        return (p >> ((y % gh) * gw + x % gw)) & 1 ? cell.fg : cell.bg;
    }
};

// A kind of picture and the grid of gw x gh pixels that one of its cells can show.
struct BlockKind {
    pc::PictureKind kind;
    int gw, gh;
};
constexpr BlockKind kBlockKinds[] = {
    {pc::PictureKind::Quadrants, 2, 2},
    {pc::PictureKind::Sextants, 2, 3},
};

// A round trip through all 16 and all 64 patterns: block_glyph gives the bytes, feed() decodes
// them and pattern() must return the bits it started from.
TEST(BlockPicture, GlyphsForEveryPattern) {
    for (const BlockKind& k : kBlockKinds) {
        for (unsigned p = 0; p < (1u << (k.gw * k.gh)); ++p) {
            std::string g = pc::block_glyph(k.gw, k.gh, p);
            BlockScreen scr(1, 1);
            scr.feed(g.empty() ? " " : g);
            EXPECT_EQ(BlockScreen::pattern(scr.cells[0].ch, k.gw, k.gh), p)
                << k.gw << "x" << k.gh << " pattern " << p;
        }
    }
}

// Cells of four and of six pixels stand for the two grids. The two colours may come back in either
// order, since the pattern says which of them each pixel takes.
TEST(BlockPicture, TwoColoursThatKeepTheMost) {
    const uint32_t black = 0, white = 0xFFFFFF, red = 0xFF0000, dark_red = 0x400000,
                   grey = 0x202020, blue = 0x0000FF;
    struct Case {
        std::vector<uint32_t> cell;
        uint32_t want_a, want_b;  // as a set
        const char* why;
    };
    const Case cases[] = {
        {{black, black, black, white}, black, white, "one star on black: exact"},
        {{black, black, black, black}, black, black, "one colour"},
        {{black, grey, black, white}, black, white, "a bright star beats a dim pixel"},
        {{red, dark_red, red, black, black, black}, red, black, "near shades merge"},
        {{black, black, grey, grey, black, blue}, black, blue, "the bright colour stays"},
    };
    for (const Case& c : cases) {
        uint32_t a, b;
        unsigned pattern;
        pc::pick_two_colours(c.cell.data(), int(c.cell.size()), a, b, pattern);
        EXPECT_TRUE((a == c.want_a && b == c.want_b) || (a == c.want_b && b == c.want_a))
            << c.why << ": got " << std::hex << a << " " << b;
        for (size_t i = 0; i < c.cell.size(); ++i) {
            uint32_t shown = (pattern >> i) & 1 ? a : b;
            // Only pixels that already have one of the two chosen colours must keep it exactly.
            // The shades that were merged may fall to either side.
            if (c.cell[i] == c.want_a || c.cell[i] == c.want_b) {
                EXPECT_EQ(shown, c.cell[i]) << c.why << ": pixel " << i;
            }
        }
    }
}

TEST(BlockPicture, OneLitPixelShowsInExactlyOnePixelOfTheGrid) {
    uint8_t dac[256][3];
    test_palette(dac);
    const int spots[][2] = {{0, 0}, {319, 199}, {160, 100}, {4, 7}, {317, 3}, {1, 198}};
    for (const BlockKind& k : kBlockKinds) {
        // In all of these sizes the grid is coarser than the frame, at most 240 by 141 pixels for
        // 320 by 200, so a single lit pixel shares its grid pixel with dark ones and would be lost
        // or dimmed by averaging.
        for (auto [cols, rows] : {std::pair{80, 24}, std::pair{120, 40}, std::pair{61, 47}}) {
            pc::TermLayout l = pc::fit_picture(cols, rows);
            for (auto& s : spots) {
                std::vector<uint8_t> vram(64000, 0);
                vram[size_t(s[1] * 320 + s[0])] = 63;
                auto kind = pc::make_term_kind(k.kind, true);
                kind->resize(pc::TermGeometry{cols, rows, 0, 0});
                std::string out;
                kind->encode(vram.data(), dac, out);
                BlockScreen scr(cols, rows);
                scr.feed(out);
                int lit = 0, black = 0;
                int gw = l.width * k.gw, gh = l.height * k.gh;
                for (int y = 0; y < gh; ++y)
                    for (int x = 0; x < gw; ++x) {
                        uint32_t v = scr.pixel(l.left * k.gw + x, l.top * k.gh + y, k.gw, k.gh);
                        if (v == rgb_of(dac, 63)) {
                            ++lit;
                            // Positions are compared as fractions of the picture because the grid
                            // and the frame differ in size. One grid pixel of tolerance covers the
                            // rounding, the 1e-9 the floating point.
                            EXPECT_NEAR(double(x) / gw, s[0] / 320.0, 1.0 / gw + 1e-9);
                            EXPECT_NEAR(double(y) / gh, s[1] / 200.0, 1.0 / gh + 1e-9);
                        } else if (v == rgb_of(dac, 0)) {
                            ++black;
                        }
                    }
                EXPECT_EQ(lit, 1) << k.gw << "x" << k.gh << " " << cols << "x" << rows
                                  << " spark at " << s[0] << "," << s[1];
                // Together with the single lit pixel this accounts for the whole grid, so no pixel
                // may have a blended colour.
                EXPECT_EQ(black, gw * gh - 1);
            }
        }
    }
}

// One encoder that has seen all frames so far is compared with a new one that has seen only the
// current frame. Whatever the first leaves out must already be right on its screen.
TEST(BlockPicture, DrawingByDifferenceLooksLikeDrawingWhole) {
    std::mt19937 rng(9);
    uint8_t dac[256][3];
    test_palette(dac);
    for (const BlockKind& k : kBlockKinds) {
        for (bool truecolor : {true, false}) {
            const int cols = 90, rows = 28;
            std::vector<uint8_t> vram(64000, 0);
            auto live = pc::make_term_kind(k.kind, truecolor);
            live->resize(pc::TermGeometry{cols, rows, 0, 0});
            BlockScreen shown(cols, rows);
            for (int frame = 0; frame < 30; ++frame) {
                // Every fifth frame rewrites much of the picture, the others at most 399 pixels,
                // so both large and small differences are tried.
                int changes = frame % 5 == 0 ? 64000 : int(rng() % 400);
                for (int c = 0; c < changes; ++c) vram[rng() % 64000] = uint8_t(rng() % 8);
                // Frames 3, 10, 17 and 24 also change a palette entry among the eight colours in
                // use, which can alter cells whose pixels did not change.
                if (frame % 7 == 3) dac[rng() % 8][rng() % 3] = uint8_t(rng() % 64);
                std::string diff;
                live->encode(vram.data(), dac, diff);
                shown.feed(diff);
                auto whole = pc::make_term_kind(k.kind, truecolor);
                whole->resize(pc::TermGeometry{cols, rows, 0, 0});
                std::string full;
                whole->encode(vram.data(), dac, full);
                BlockScreen fresh(cols, rows);
                fresh.feed(full);
                // Covers the whole screen and not just the picture, so stray output in the margins
                // is found too.
                for (int y = 0; y < rows * k.gh; ++y)
                    for (int x = 0; x < cols * k.gw; ++x)
                        ASSERT_EQ(shown.pixel(x, y, k.gw, k.gh), fresh.pixel(x, y, k.gw, k.gh))
                            << "frame " << frame << " pixel " << x << "," << y;
                // The first frame is drawn whole in any case and the other multiples of five may
                // need nearly every cell, so the saving is required only after small changes.
                if (frame % 5 != 0) {
                    EXPECT_LT(diff.size(), full.size());
                }
            }
        }
    }
}

// crosswarp's crosses (a centre and four arms, 3 x 3 pixels) at 120 x 40,
// where a grid pixel is 1.5 frame pixels wide: in half blocks, three frame
// columns a cell, many smear into blobs or shrink to one column; in
// quadrants and sextants nearly all keep arms around a dark corner.
TEST(BlockPicture, CrosswarpCrossesStayCrossesAt120x40) {
    auto run = m13test::run_program("crosswarp", {"--snap=t3000", "--input=t3100 key Esc"});
    m13test::Snapshot snap = m13test::snapshot(run, "t3000");
    // Checked before the search, which reads pixels from the snapshot by position.
    ASSERT_EQ(snap.vram.size(), 64000u);
    // The crosses standing alone: a lit centre with lit arms, black corners,
    // nothing else lit within 4 pixels.
    struct Cross {
        int x, y;
    };
    std::vector<Cross> crosses;
    // The border of 5 keeps the window of 4 pixels around each candidate inside the frame.
    for (int y = 5; y < 195; ++y)
        for (int x = 5; x < 315; ++x) {
            auto lit = [&](int dx, int dy) { return snap.at(x + dx, y + dy) != 0; };
            if (!lit(0, 0) || !lit(-1, 0) || !lit(1, 0) || !lit(0, -1) || !lit(0, 1)) continue;
            bool alone = true;
            for (int dy = -4; dy <= 4 && alone; ++dy)
                for (int dx = -4; dx <= 4 && alone; ++dx) {
                    // The centre counts as an arm here, as both offsets are 0. The other 76 pixels
                    // of the 9 x 9 window must be dark, the corners of the cross among them.
                    bool arm = (dx == 0 && std::abs(dy) <= 1) || (dy == 0 && std::abs(dx) <= 1);
                    if (!arm && lit(dx, dy)) alone = false;
                }
            if (alone) crosses.push_back({x, y});
        }
    ASSERT_GE(crosses.size(), 20u) << "too few crosses in the frame to judge";
    const int cols = 120, rows = 40;
    pc::TermLayout l = pc::fit_picture(cols, rows);
    // How many of the crosses a kind shows as crosses: the grid pixels the
    // cross's 3 x 3 box falls in hold at least two lit ones (a centre and
    // arms, not a dot) spanning two columns, and, where the box is two grid
    // rows or more, are not filled (a dark corner: a plus, T or L, not a
    // block).
    auto crosses_seen = [&](const BlockKind& k) {
        auto kind = pc::make_term_kind(k.kind, true);
        kind->resize(pc::TermGeometry{cols, rows, 0, 0});
        std::string out;
        kind->encode(snap.vram.data(), snap.dac, out);
        BlockScreen scr(cols, rows);
        scr.feed(out);
        int gw = l.width * k.gw, gh = l.height * k.gh;
        // The grid pixel a frame pixel falls in: grid pixel i covers frame
        // pixels i * size / grid up to (i + 1) * size / grid.
        auto cell_of = [](int v, int grid, int size) {
            // The first guess can be one too low because the edges are rounded down. With 213 grid
            // pixels over 320, frame pixel 1 gives 213 / 320 = 0, yet grid pixel 1 already starts
            // at 320 / 213 = 1, so the loop below moves on to it.
            int i = v * grid / size;
            while (i + 1 < grid && (i + 1) * size / grid <= v) ++i;
            while (i > 0 && i * size / grid > v) --i;
            return i;
        };
        int seen = 0;
        for (const Cross& c : crosses) {
            int x0 = cell_of(c.x - 1, gw, 320), x1 = cell_of(c.x + 1, gw, 320);
            int y0 = cell_of(c.y - 1, gh, 200), y1 = cell_of(c.y + 1, gh, 200);
            // left and right start outside the box the wrong way round, so a box with nothing lit
            // has right < left and does not count as spanning two columns.
            int lit = 0, total = 0, left = gw, right = -1;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    ++total;
                    if (scr.pixel(l.left * k.gw + x, l.top * k.gh + y, k.gw, k.gh) != 0) {
                        ++lit;
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            // A box only one grid row high has no room for a dark corner, so it is not rejected
            // for being full.
            bool filled = y1 > y0 && lit == total;
            if (lit >= 2 && right > left && !filled) ++seen;
        }
        return seen;
    };
    const int n = int(crosses.size());
    // Half blocks are drawn and judged in the same way to give the number the finer grids have to
    // beat.
    int half = crosses_seen(BlockKind{pc::PictureKind::Halfblocks, 1, 2});
    for (const BlockKind& k : kBlockKinds) {
        int seen = crosses_seen(k);
        // Nine tenths in whole numbers, without rounding: of 20 crosses at least 18 must be seen.
        EXPECT_GE(seen * 10, n * 9)
            << k.gw << "x" << k.gh << ": " << seen << " of " << n << " crosses shown as crosses";
        EXPECT_GT(seen, half) << "no better than half blocks (" << half << ")";
        // Printed on success as well, so that a slow slide towards the limit can be noticed.
        std::printf("%dx%d: %d of %d crosses shown as crosses (half blocks %d)\n", k.gw, k.gh, seen,
                    n, half);
    }
}

// ------------------------------------------------------------ the output

TEST(TermOutput, ATerminalThatDoesNotKeepUpMakesItWaitNotBlock) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pc::TermOutput out(fds[1]);
    std::string frame(1 << 20, 'x');  // more than a pipe holds
    // Writer and reader are the same thread, so if send() waited for room the test would hang here
    // instead of failing.
    out.send(frame);
    EXPECT_TRUE(out.busy()) << "a megabyte went into a pipe nobody reads";
    EXPECT_FALSE(out.flush());
    // The flag belongs to the open file and not to this descriptor alone, so leaving it set on a
    // terminal would also affect other programs that share it.
    EXPECT_EQ(fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
    // The reader catches up: the rest goes.
    std::string got;
    char buf[65536];
    while (got.size() < frame.size()) {
        // Flushing comes before reading, so the pipe holds something each time round; a read from
        // an empty pipe whose write end is open would wait for ever.
        out.flush();
        ssize_t n = read(fds[0], buf, sizeof buf);
        ASSERT_GT(n, 0);
        got.append(buf, size_t(n));
    }
    EXPECT_TRUE(out.flush());
    EXPECT_FALSE(out.busy());
    // The frame went out in many partial writes, and equality shows that each resumed where the
    // last had stopped, with nothing lost or sent twice.
    EXPECT_EQ(got, frame);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
