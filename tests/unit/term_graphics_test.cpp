// SPDX-License-Identifier: MIT
// The terminal's graphics pictures, decoded as a terminal would: a sixel
// decoder and a kitty-graphics decoder paint what was sent onto a pixel
// screen; the result is compared with the frame.

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/hosts/term/kitty.h"
#include "platform/hosts/term/sixel.h"
#include "tests/support/term_pictures.h"

namespace {

using m13test::noise_frame;
using m13test::numbers;
using m13test::rgb_of;
using m13test::scaled;
using m13test::test_palette;
using m13test::to8;

// ------------------------------------------------------------------ sixel

// A terminal of cols x rows cells of cw x ch pixels that draws sixel images
// at the cursor and knows nothing else the picture might need: any other
// sequence or character (a line feed, a scroll, text) fails the test. Its
// colour registers are each image's own, or, once the private-registers
// mode is reset, kept from one image to the next.
struct SixelScreen {
    int cols, rows, cw, ch;
    std::vector<int> reg;  // register drawn at each pixel, -1 none
    std::vector<uint32_t> rgb;
    int cur_row = -1, cur_col = -1;
    struct Image {
        int top_px, left_px, width, height;
        std::map<int, uint32_t> defined;  // registers it defined: percent r g b packed
    };
    std::vector<Image> images;
    int lowest_px = -1;  // the lowest row any band reached
    bool shared = false;
    std::map<int, uint32_t> shared_regs;
    long drawn = 0;                  // pixels drawn by all images
    std::map<int, int> definitions;  // how often each register was defined

    SixelScreen(int c, int r, int w, int h)
        : cols(c),
          rows(r),
          cw(w),
          ch(h),
          reg(size_t(c * w * r * h), -1),
          rgb(size_t(c * w * r * h), 0xDEFA17) {}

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
                    cur_row = p[0] - 1;
                    cur_col = p[1] - 1;
                } else if (f == 'J') {
                    ASSERT_EQ(body, "2");
                    std::fill(reg.begin(), reg.end(), -1);
                    std::fill(rgb.begin(), rgb.end(), 0xDEFA17);
                } else if (f == 'm') {
                    ASSERT_TRUE(body == "0" || body.empty());
                } else if (body == "?1070") {
                    ASSERT_TRUE(f == 'l' || f == 'h') << "unexpected sequence " << body << f;
                    shared = f == 'l';
                    shared_regs.clear();
                } else {
                    ASSERT_TRUE(body == "?80" && (f == 'l' || f == 's' || f == 'r'))
                        << "unexpected sequence " << body << f;
                }
                i = j + 1;
            } else if (s[i + 1] == 'P') {
                size_t end = s.find("\x1b\\", i);
                ASSERT_NE(end, std::string::npos);
                image(s.substr(i + 2, end - i - 2));
                if (testing::Test::HasFatalFailure()) return;
                i = end + 2;
            } else {
                FAIL() << "unexpected escape " << s[i + 1];
            }
        }
    }

    void image(const std::string& d) {
        ASSERT_GE(cur_row, 0) << "an image where the cursor is not known";
        size_t q = d.find('q');
        ASSERT_NE(q, std::string::npos);
        auto params = numbers(d.substr(0, q));
        ASSERT_GE(params.size(), 2u);
        ASSERT_EQ(params[1], 1) << "pixels not drawn must stay as they are";
        Image im{cur_row * ch, cur_col * cw, 0, 0, {}};
        size_t i = q + 1;
        auto number = [&]() {
            int v = 0;
            while (i < d.size() && d[i] >= '0' && d[i] <= '9') v = v * 10 + (d[i++] - '0');
            return v;
        };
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
        im.width = ra[2];
        im.height = ra[3];
        int x = 0, band = 0, colour = -1;
        std::map<int, uint32_t> own;
        std::map<int, uint32_t>& regs = shared ? shared_regs : own;
        while (i < d.size()) {
            char c = d[i];
            if (c == '#') {
                ++i;
                int n = number();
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
                    im.defined[n] = regs[n];
                    ++definitions[n];
                } else {
                    ASSERT_TRUE(regs.count(n)) << "register " << n << " used undefined";
                    colour = n;
                }
            } else if (c == '$') {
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
                    count = number();
                    c = d[i];
                }
                ASSERT_TRUE(c >= 63 && c <= 126) << "not a sixel: " << int(c);
                ASSERT_GE(colour, 0);
                int bits = c - 63;
                for (int k = 0; k < 6; ++k) {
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
                        reg[at] = colour;
                        ++drawn;
                        uint32_t p = regs[colour];
                        auto back = [](uint32_t pc) { return (pc * 255 + 50) / 100; };
                        rgb[at] = back(p >> 16) << 16 | back((p >> 8) & 0xFF) << 8 | back(p & 0xFF);
                    }
                }
                x += count;
                ++i;
            }
        }
        images.push_back(im);
        cur_row = cur_col = -1;  // where the cursor went is not to be relied on
    }
};

// The percent a DAC value should travel as.
uint32_t percent_rgb(const uint8_t (*dac)[3], int c) {
    auto p = [](uint8_t v) { return uint32_t((to8(v) * 100 + 127) / 255); };
    return p(dac[c][0]) << 16 | p(dac[c][1]) << 8 | p(dac[c][2]);
}

// The picture on the sixel screen is the frame at whole scale n, placed at
// (left, top) pixels: every pixel's register is the frame's palette index.
void expect_sixel_picture(const SixelScreen& scr, const std::vector<uint8_t>& vram, int n, int left,
                          int top, const std::string& what) {
    int bad = 0;
    for (int y = 0; y < 240 * n; ++y)
        for (int x = 0; x < 320 * n; ++x) {
            int got = scr.reg[size_t((top + y) * scr.cols * scr.cw + left + x)];
            if (got != scaled(vram, n, x, y) && bad++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " shows " << got
                              << ", frame " << int(scaled(vram, n, x, y));
        }
    EXPECT_EQ(bad, 0) << what;
}

struct SixelCase {
    int cols, rows, cw, ch, scale;
    int max_w = 0, max_h = 0;  // the largest image the terminal said it draws
};
// Screens and the scale that fits them, never into the last row.
const SixelCase kSixelCases[] = {
    {80, 24, 10, 20, 1},   // 800 x 460 above the last row
    {200, 60, 10, 20, 4},  // 2000 x 1180
    {100, 40, 6, 13, 1},   // xterm's fixed font: 600 x 507
    {111, 38, 9, 18, 2},   // 999 x 666
    {160, 50, 8, 16, 3},   // 1280 x 784
    // xterm with an outline font, 1320 x 1035: 1280 x 960 would fit the
    // screen but not xterm's largest image.
    {120, 45, 11, 23, 3, 1000, 1000},
    {120, 45, 11, 23, 4},              // no limit said
    {200, 60, 10, 20, 4, 4096, 4096},  // a limit beyond the screen
};

TEST(SixelPicture, EveryPixelAtWholeScaleFourThirdsAboveTheLastRowWithinTheLargestImage) {
    uint8_t dac[256][3];
    test_palette(dac);
    auto vram = noise_frame(3);
    for (const SixelCase& c : kSixelCases) {
        std::string what = std::to_string(c.cols) + "x" + std::to_string(c.rows);
        pc::TermGeometry g{c.cols, c.rows, c.cw, c.ch, c.max_w, c.max_h};
        EXPECT_EQ(pc::sixel_scale(g), c.scale) << what;
        auto kind = pc::make_picture_encoder(pc::PictureKind::Sixel, true);
        kind->resize(g);
        std::string out;
        kind->encode(vram.data(), dac, out);
        SixelScreen scr(c.cols, c.rows, c.cw, c.ch);
        scr.feed(out);
        ASSERT_FALSE(testing::Test::HasFatalFailure()) << what;
        ASSERT_FALSE(scr.images.empty());
        for (const auto& im : scr.images)
            if (c.max_w) {
                EXPECT_LE(im.width, c.max_w) << what;
                EXPECT_LE(im.height, c.max_h) << what;
            }
        int n = c.scale;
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

TEST(SixelPicture, OnlyTheChangedStripsAreSentAgain) {
    uint8_t dac[256][3];
    test_palette(dac);
    const int cols = 111, rows = 38, cw = 9, ch = 18, n = 2;
    auto vram = noise_frame(5, 16);
    auto kind = pc::make_picture_encoder(pc::PictureKind::Sixel, true);
    kind->resize(pc::TermGeometry{cols, rows, cw, ch});
    SixelScreen scr(cols, rows, cw, ch);
    std::string out;
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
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
        int y0 = top + c.y * 240 * n / 200, y1 = top + ((c.y + 1) * 240 * n + 199) / 200;
        EXPECT_LE(im.top_px, y0);
        EXPECT_GE(im.top_px + im.height, y1);
        EXPECT_LE(im.height, 2 * ch + 6) << "more than the strips of the change";
        EXPECT_EQ((im.top_px - top) % ch, 0) << "a strip not at a cell row";
        expect_sixel_picture(scr, vram, n, left, top, "after " + std::to_string(c.x));
    }

    // A palette entry changes: the strips with that colour are sent again
    // with the new register, the others not.
    std::fill(vram.begin(), vram.end(), 1);
    out.clear();
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
    for (int x = 40; x < 50; ++x) vram[size_t(120 * 320 + x)] = 7;
    out.clear();
    kind->encode(vram.data(), dac, out);
    scr.feed(out);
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
    uint32_t now = scr.rgb[size_t((top + 120 * 240 * n / 200 + 1) * cols * cw + left + 45 * n)];
    EXPECT_EQ(now >> 8, 0xFF00u) << "the pixel shows the new red";
    expect_sixel_picture(scr, vram, n, left, top, "after the palette change");

    // A resize sends the whole picture again, cleared first.
    kind->resize(pc::TermGeometry{cols, rows, cw, ch});
    out.clear();
    kind->encode(vram.data(), dac, out);
    EXPECT_EQ(out.find("\x1b[0m\x1b[2J"), 0u);
}

// ------------------------------------------------------------------ kitty

std::vector<uint8_t> unbase64(const std::string& s) {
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
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

// A terminal that understands the kitty commands the picture uses: images
// transmitted and placed at the cursor (a=T), replaced by id (the image of
// that id goes as the new transmission starts, as kitty does), edited in
// place (a=f on the root frame: overwritten with X=1, else blended, only
// alpha 0 and 255), placed again (a=p) and deleted. A command counts only
// once all its chunks are in.
struct KittyScreen {
    struct Image {
        int id = 0, placement = 0, width = 0, height = 0, row = 0, col = 0, c = 0, r = 0;
        std::vector<uint8_t> rgba;

        // The area it is shown over, in pixels, each pixel taking the
        // nearest of the image's (the terminal scales by nearest pixel).
        uint32_t shown(int x, int y, int cw, int ch, bool& opaque) const {
            int ix = x * width / (c * cw), iy = y * height / (r * ch);
            const uint8_t* p = &rgba[(size_t(iy) * size_t(width) + size_t(ix)) * 4];
            opaque = p[3] == 255;
            return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    };
    std::map<int, Image> images;
    int cur_row = -1, cur_col = -1;
    int transmissions = 0, cleared = 0, edits = 0, placements = 0;
    bool drawn = true;                        // no edit waits for the terminal to draw the window
    std::map<std::string, std::string> keys;  // of the command being received
    std::string payload;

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
            if (k.count("a") && k.at("a") == "p") {
                ASSERT_TRUE(images.count(std::atoi(k["i"].c_str()))) << "placing no image";
                ASSERT_GE(cur_row, 0);
                Image& im = images[std::atoi(k["i"].c_str())];
                EXPECT_EQ(k["C"], "1");
                EXPECT_EQ(k["q"], "2");
                im.row = cur_row;
                im.col = cur_col;
                im.placement = std::atoi(k["p"].c_str());
                im.c = std::atoi(k["c"].c_str());
                im.r = std::atoi(k["r"].c_str());
                ++placements;
                drawn = true;
                continue;
            }
            if (first) {
                keys = k;
                payload.clear();
                if (k["a"] == "T") images.erase(std::atoi(k["i"].c_str()));
            } else {
                ASSERT_EQ(k.size(), 1u) << "a later chunk carries only m";
            }
            if (semi != std::string::npos) payload += body.substr(semi + 1);
            ASSERT_LE(body.size() - semi - 1, 4096u) << "a chunk over 4096 bytes";
            if (k["m"] == "1") continue;
            complete();
            keys.clear();
            if (testing::Test::HasFatalFailure()) return;
        }
    }

    void complete() {
        if (keys["a"] == "f") {
            edit();
            return;
        }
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
        std::vector<uint8_t> raw(size_t(im.width) * size_t(im.height) * bpp);
        uLongf len = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &len, packed.data(), uLong(packed.size())), Z_OK);
        ASSERT_EQ(len, raw.size());
        for (size_t i = 0; i < raw.size(); i += bpp) {
            im.rgba.insert(im.rgba.end(), raw.begin() + long(i), raw.begin() + long(i + 3));
            im.rgba.push_back(bpp == 4 ? raw[i + 3] : 255);
        }
        images[im.id] = std::move(im);
        ++transmissions;
    }

    void edit() {
        ASSERT_EQ(keys["r"], "1") << "an edit of the image's own frame";
        EXPECT_EQ(keys["o"], "z");
        EXPECT_EQ(keys["q"], "2");
        int id = std::atoi(keys["i"].c_str());
        ASSERT_TRUE(images.count(id)) << "an edit of no image";
        Image& im = images[id];
        ASSERT_TRUE(keys["f"] == "24" || keys["f"] == "32");
        size_t bpp = keys["f"] == "32" ? 4 : 3;
        int x = std::atoi(keys["x"].c_str()), y = std::atoi(keys["y"].c_str());
        int w = std::atoi(keys["s"].c_str()), h = std::atoi(keys["v"].c_str());
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        ASSERT_LE(x + w, im.width);
        ASSERT_LE(y + h, im.height);
        bool overwrite = keys["X"] == "1";
        auto packed = unbase64(payload);
        std::vector<uint8_t> raw(size_t(w) * size_t(h) * bpp);
        uLongf len = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &len, packed.data(), uLong(packed.size())), Z_OK);
        ASSERT_EQ(len, raw.size());
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const uint8_t* p = &raw[(size_t(j) * size_t(w) + size_t(i)) * bpp];
                uint8_t a = bpp == 4 ? p[3] : 255;
                if (!overwrite) {
                    ASSERT_TRUE(a == 0 || a == 255) << "a blend that is not exact";
                    if (a == 0) continue;
                }
                uint8_t* q = &im.rgba[(size_t(y + j) * size_t(im.width) + size_t(x + i)) * 4];
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                q[3] = a;
            }
        ++edits;
        drawn = false;
    }

    // The image shows the frame (spread to 240 rows when it has them), its
    // padding transparent.
    void expect_frame(const std::vector<uint8_t>& vram, const uint8_t (*dac)[3],
                      const std::string& what) const {
        ASSERT_EQ(images.size(), 1u) << what;
        const Image& im = images.begin()->second;
        int rows = im.height >= 240 ? 240 : 200, bad = 0;
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                const uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
                uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (x < 320 && y < rows) {
                    int src = rows == 240 ? y * 200 / 240 : y;
                    if (p[3] != 255 || got != rgb_of(dac, vram[size_t(src * 320 + x)])) ++bad;
                } else if (p[3] != 0) {
                    ++bad;
                }
            }
        EXPECT_EQ(bad, 0) << what;
    }
};

TEST(KittyPicture, TheFrameAtWholeScalePlacedOnceAndReplacedInPlace) {
    uint8_t dac[256][3];
    test_palette(dac);
    auto vram = noise_frame(11);
    struct Case {
        int cols, rows, cw, ch, scale;
    };
    for (Case c : {Case{80, 24, 10, 20, 2}, Case{111, 38, 9, 18, 2}, Case{200, 60, 10, 20, 5}}) {
        std::string what = std::to_string(c.cols) + "x" + std::to_string(c.rows);
        pc::TermGeometry g{c.cols, c.rows, c.cw, c.ch};
        EXPECT_EQ(pc::kitty_scale(g), c.scale) << what;
        auto kind = pc::make_picture_encoder(pc::PictureKind::Kitty, true);
        kind->resize(g);
        KittyScreen scr;
        std::string out;
        kind->encode(vram.data(), dac, out);
        scr.feed(out);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(scr.images.size(), 1u);
        const auto im = scr.images.begin()->second;
        int n = c.scale;
        // The cell area is a whole number of image pixels at scale n, and
        // holds the 4:3 picture at that scale.
        ASSERT_GT(im.c, 0);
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

TEST(KittyPicture, UnknownCellSizeStretchesTheFrameOverAFourThirdsCellArea) {
    uint8_t dac[256][3];
    test_palette(dac);
    auto vram = noise_frame(12);
    auto kind = pc::make_picture_encoder(pc::PictureKind::Kitty, true);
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
    for (int i = 0; i < 64000; i += 997)
        EXPECT_EQ(uint32_t(im.rgba[size_t(i) * 4]), rgb_of(dac, vram[size_t(i)]) >> 16);
}

// ------------------------------------------------ frame sequences

// A sequence of frames in which little, half, all and then only the
// palette changes: each one and what changed from the one before.
struct Step {
    std::vector<uint8_t> vram;
    uint8_t dac[256][3];
    std::string what;
};

std::vector<Step> frame_sequence() {
    std::vector<Step> steps;
    Step s;
    s.vram = noise_frame(21, 12);
    // 256 distinct colours: a pixel changes colour whenever its index does.
    for (int i = 0; i < 256; ++i) {
        s.dac[i][0] = uint8_t(i & 63);
        s.dac[i][1] = uint8_t((i >> 6) * 21);
        s.dac[i][2] = uint8_t((i * 5) & 63);
    }
    s.what = "first";
    steps.push_back(s);
    // A few scattered pixels, as stars move.
    for (int i = 0; i < 40; ++i) s.vram[size_t((i * 7919) % 64000)] = uint8_t(100 + i);
    s.what = "little";
    steps.push_back(s);
    // The upper half anew.
    auto other = noise_frame(22, 40);
    std::copy(other.begin(), other.begin() + 32000, s.vram.begin());
    s.what = "half";
    steps.push_back(s);
    s.vram = noise_frame(23);
    s.what = "all";
    steps.push_back(s);
    // One palette entry: its pixels change colour, nothing else.
    s.dac[5][0] ^= 31;
    s.what = "palette";
    steps.push_back(s);
    // The same pixels a colour they had before.
    s.vram[777] = s.vram[778];
    s.what = "one pixel";
    steps.push_back(s);
    return steps;
}

TEST(KittyPicture, EveryFrameOfASequenceIsTheImageAfterItsUpdates) {
    struct Case {
        pc::TermGeometry g;
        bool edits;  // the terminal edits images in place
    };
    const Case cases[] = {
        {{120, 40, 10, 20, 0, 0, 0, true}, true},    // 320 x 240, scale 3
        {{111, 38, 9, 18, 0, 0, 0, true}, true},     // padded to whole cells
        {{100, 30, 0, 0, 0, 0, 0, true}, true},      // cell size unknown: 320 x 200
        {{120, 40, 10, 20, 0, 0, 0, false}, false},  // a terminal that cannot edit
        {{111, 38, 9, 18, 0, 0, 0, false}, false},
    };
    auto steps = frame_sequence();
    for (const Case& c : cases) {
        std::string name = std::to_string(c.g.cols) + "x" + std::to_string(c.g.rows) +
                           (c.edits ? " editing" : " replacing");
        auto kind = pc::make_picture_encoder(pc::PictureKind::Kitty, true);
        kind->resize(c.g);
        KittyScreen scr;
        size_t first_bytes = 0;
        for (const Step& st : steps) {
            std::string what = name + ", " + st.what;
            std::string out;
            kind->encode(st.vram.data(), st.dac, out);
            if (first_bytes == 0) first_bytes = out.size();
            scr.feed(out);
            ASSERT_FALSE(testing::Test::HasFatalFailure()) << what;
            scr.expect_frame(st.vram, st.dac, what);
            EXPECT_TRUE(scr.drawn) << what << ": an edit with nothing that makes the window drawn";
            if (c.edits && (st.what == "little" || st.what == "one pixel")) {
                EXPECT_LT(out.size() * 10, first_bytes)
                    << what << ": " << out.size() << " bytes for a few pixels";
            }
        }
        EXPECT_EQ(scr.cleared, 1) << name;
        if (c.edits) {
            EXPECT_EQ(scr.transmissions, 1) << name << ": the image sent once, then edited";
            EXPECT_EQ(scr.edits, int(steps.size()) - 1) << name;
        } else {
            EXPECT_EQ(scr.transmissions, int(steps.size())) << name;
        }
        std::string out;
        kind->remove(out);
        scr.feed(out);
        EXPECT_TRUE(scr.images.empty()) << name;
    }
}

TEST(KittyPicture, ThePictureStaysWholeWhileTheNextFrameArrives) {
    // A terminal reading the next frame's bytes shows, after any of them,
    // the frame before or the next one, whole: never an empty place.
    auto steps = frame_sequence();
    for (bool edits : {true, false}) {
        auto kind = pc::make_picture_encoder(pc::PictureKind::Kitty, true);
        kind->resize(pc::TermGeometry{120, 40, 10, 20, 0, 0, 0, edits});
        KittyScreen scr;
        std::string out;
        kind->encode(steps[0].vram.data(), steps[0].dac, out);
        scr.feed(out);
        for (size_t k = 1; k < steps.size(); ++k) {
            std::string what = std::string(edits ? "editing, " : "replacing, ") + steps[k].what;
            out.clear();
            kind->encode(steps[k].vram.data(), steps[k].dac, out);
            // Cut after each sequence.
            for (size_t at = out.find("\x1b\\"); at != std::string::npos;
                 at = out.find("\x1b\\", at + 2)) {
                KittyScreen part = scr;
                part.feed(out.substr(0, at + 2));
                ASSERT_FALSE(testing::Test::HasFatalFailure()) << what;
                ASSERT_GE(part.images.size(), 1u)
                    << what << ": no picture after " << at + 2 << " of " << out.size() << " bytes";
                // A stop or a signal here writes the picture's removal:
                // nothing of either image may stay.
                KittyScreen stopped = part;
                stopped.feed(kind->removal());
                EXPECT_TRUE(stopped.images.empty())
                    << what << ": an image left by a stop after " << at + 2 << " bytes";
                bool before = !testing::Test::HasNonfatalFailure();
                {
                    testing::ScopedTrace trace(__FILE__, __LINE__, what);
                    // Each image (the one shown and, for a moment, its
                    // successor) is one of the two frames.
                    for (const auto& [id, im] : part.images) {
                        auto is = [&](const Step& st) {
                            for (int y = 0; y < 240; ++y)
                                for (int x = 0; x < 320; ++x) {
                                    const uint8_t* p = &im.rgba[(size_t(y) * 320 + size_t(x)) * 4];
                                    uint32_t got =
                                        uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                                    if (got !=
                                        rgb_of(st.dac, st.vram[size_t(y * 200 / 240 * 320 + x)]))
                                        return false;
                                }
                            return true;
                        };
                        EXPECT_TRUE(is(steps[k - 1]) || is(steps[k]))
                            << what << ": a mixed picture after " << at + 2 << " bytes";
                    }
                }
                if (before && testing::Test::HasNonfatalFailure()) return;
            }
            scr.feed(out);
        }
    }
}

TEST(SixelPicture, EveryFrameOfASequenceDrawsOnlyWhatChanged) {
    // Registers kept by the terminal (its private-registers mode set, then
    // reset for the picture) or each image's own.
    const int cols = 120, rows = 40, cw = 10, ch = 20, n = 3;
    auto steps = frame_sequence();
    for (int mode : {1, 0}) {
        std::string name = mode ? "registers kept" : "registers per image";
        auto kind = pc::make_picture_encoder(pc::PictureKind::Sixel, true);
        kind->resize(pc::TermGeometry{cols, rows, cw, ch, 0, 0, mode});
        SixelScreen scr(cols, rows, cw, ch);
        int top = -1, left = -1;
        std::map<int, uint32_t> last_defined;  // kept registers: what each was last given
        for (const Step& st : steps) {
            std::string what = name + ", " + st.what;
            std::string out;
            long drawn = scr.drawn;
            auto before = scr.definitions;
            scr.images.clear();
            kind->encode(st.vram.data(), st.dac, out);
            scr.feed(out);
            ASSERT_FALSE(testing::Test::HasFatalFailure()) << what;
            ASSERT_FALSE(scr.images.empty()) << what;
            EXPECT_EQ(scr.shared, mode == 1) << what;
            if (top < 0) {
                top = scr.images[0].top_px;
                left = scr.images[0].left_px;
            }
            expect_sixel_picture(scr, st.vram, n, left, top, what);
            for (const auto& im : scr.images)
                for (auto [reg, value] : im.defined) {
                    ASSERT_EQ(value, percent_rgb(st.dac, reg)) << what << " register " << reg;
                    // Kept registers are defined again only with another
                    // colour.
                    if (mode == 1 && last_defined.count(reg)) {
                        EXPECT_NE(last_defined[reg], value) << what << " register " << reg;
                    }
                    last_defined[reg] = value;
                }
            long pixels = scr.drawn - drawn;
            if (st.what == "little" || st.what == "one pixel") {
                EXPECT_EQ(scr.images.size(), 1u) << what;
                EXPECT_LE(pixels, 40L * n * (n + 1)) << what << ": more drawn than changed";
            }
            if (st.what == "palette") {
                // Only the pixels of the entry that changed.
                long of_five = 0;
                for (uint8_t v : st.vram) of_five += v == 5;
                EXPECT_LE(pixels, of_five * n * (n + 1)) << what;
                EXPECT_GT(pixels, 0) << what;
            }
        }
        std::string out;
        kind->remove(out);
        EXPECT_EQ(out, mode ? "\x1b[?80r\x1b[?1070h" : "\x1b[?80r") << name;
    }
}

}  // namespace
