// SPDX-License-Identifier: MIT
// Reading Sized Font Files: the DOS text-mode rules, the signature, the
// header, the set, column-major glyphs with the skip after a stray byte, and
// files that are short, oversized or hostile.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "toolkit/sized_font.h"

namespace {

// A loaded font that gives its buffers back when the test is done with it
// (the programs keep theirs for the whole run).
struct Font : SizedFont {
    ~Font() {
        delete[] charset;
        delete[] glyphs;
    }
};

// A font file: first line, header, set, the two bytes, then the glyph bytes
// as given (cells and separators).
std::string font_file(const std::string& first_line, const std::string& header,
                      const std::string& set, const std::string& glyph_bytes) {
    return first_line + "\r\n" + header + "\r\n" + set + "\r\n//" + glyph_bytes;
}

int16_t load_bytes(const std::string& bytes, SizedFont& font) {
    // fmemopen refuses an empty buffer; a scratch file serves every case.
    char path[] = "/tmp/sff_load_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    int16_t r = sff_load(path, &font);
    unlink(path);
    return r;
}

// What the console shows on the given 0-based row.
std::string console_row(int row) {
    uint8_t cells[160];
    pc::text_cells_read(0, row, 79, row, cells);
    std::string s;
    for (int i = 0; i < 80; ++i) s += char(cells[i * 2]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void clear_console_row(int row) {
    uint8_t cells[160];
    for (int i = 0; i < 80; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = 7;
    pc::text_cells_write(0, row, 79, row, cells);
    pc::console_set_cursor(0, row);
}

void make_untouched(SizedFont& f) {
    f.char_width = 11;
    f.char_count = 22;
    f.pen_x = 33;
}

TEST(SffLoad, Signature) {
    const std::string rest = "010101\r\nA\r\n//\x0f//";
    struct Case {
        std::string first_line;
        int16_t result;
        std::string printed;  // what "String: %s" shows on the console
    } cases[] = {
        {"Sized Font File", 0, ""},
        {"Sized Font File and more on the line", 0, ""},
        {"SIZED FONT FILE", SFF_ERR_SIGNATURE, "String: SIZED FONT FILE"},
        {"sized font files", SFF_ERR_SIGNATURE, "String: sized font file"},
        // A shorter line is taken with its line end, which moves the cursor on.
        {"Sized Font", SFF_ERR_SIGNATURE, "String: Sized Font"},
    };
    for (const auto& c : cases) {
        clear_console_row(10);
        clear_console_row(11);
        pc::console_set_cursor(0, 10);
        Font font{};
        make_untouched(font);
        EXPECT_EQ(load_bytes(c.first_line + "\r\n" + rest, font), c.result) << c.first_line;
        EXPECT_EQ(console_row(10), c.printed) << c.first_line;
        if (c.result != 0) {
            EXPECT_EQ(font.char_width, 11);
            EXPECT_EQ(font.char_count, 22);
            EXPECT_EQ(font.pen_x, 33);
        }
    }
    int col, row;
    clear_console_row(10);
    Font font{};
    make_untouched(font);
    EXPECT_EQ(load_bytes("Sized Font\r\n" + rest, font), SFF_ERR_SIGNATURE);
    pc::console_get_cursor(col, row);
    EXPECT_EQ(row, 11) << "the line end read with a short first line is printed";

    clear_console_row(10);
    EXPECT_EQ(load_bytes("", font), SFF_ERR_SIGNATURE);
    EXPECT_EQ(console_row(10), "String:");
    EXPECT_EQ(font.char_width, 11);
}

TEST(SffLoad, MissingFile) {
    Font font{};
    make_untouched(font);
    EXPECT_EQ(sff_load("/nonexistent/REGULAR.SFF", &font), SFF_ERR_OPEN);
    EXPECT_EQ(sff_load("no-such-font.sff", &font), SFF_ERR_OPEN);
    EXPECT_EQ(font.char_count, 22);
}

TEST(SffLoad, HeaderAndSetWithDosLineEnds) {
    std::string set(SFF_STANDARD_SET);
    Font font{};
    font.color = 3;
    font.scale_x = 9;
    ASSERT_EQ(load_bytes(font_file("Sized Font File", "830810", set, ""), font), 0);
    EXPECT_EQ(font.char_count, 83);
    EXPECT_EQ(font.char_width, 8);
    EXPECT_EQ(font.char_height, 10);
    // CR LF is the header's seventh byte: the set starts right after it.
    EXPECT_EQ(std::string(font.charset), set);
    EXPECT_EQ(font.pen_x, 0);
    EXPECT_EQ(font.pen_y, 0);
    EXPECT_EQ(font.color, 15);
    EXPECT_EQ(font.scale_x, 1);
    EXPECT_EQ(font.scale_y, 1);
    EXPECT_EQ(font.glyph_bytes, 83 * 8 * 10);

    // With a bare LF the header's seventh byte is that LF as well.
    Font unix_font{};
    std::string bare = "Sized Font File\n020304\nAB\n//";
    ASSERT_EQ(load_bytes(bare, unix_font), 0);
    EXPECT_EQ(unix_font.char_count, 2);
    EXPECT_EQ(unix_font.char_width, 3);
    EXPECT_EQ(unix_font.char_height, 4);
    EXPECT_STREQ(unix_font.charset, "AB");
}

TEST(SffLoad, ColumnsBecomeRowMajorCells) {
    // One glyph of 3 columns x 2 rows, stored column by column.
    std::string cells = {15, 15, 7, 6, 8, 7};
    Font font{};
    ASSERT_EQ(load_bytes(font_file("Sized Font File", "010302", "A", cells + "//"), font), 0);
    const uint8_t want[] = {15, 7, 8,  //
                            15, 6, 7};
    EXPECT_EQ(std::memcmp(font.glyphs, want, 6), 0);

    // Two glyphs: the second starts 6 cells on, after the separator.
    std::string two = cells + "//" + std::string{6, 7, 7, 7, 7, 15} + "//";
    Font pair{};
    ASSERT_EQ(load_bytes(font_file("Sized Font File", "020302", "AB", two), pair), 0);
    const uint8_t second[] = {6, 7, 7, 7, 7, 15};
    EXPECT_EQ(std::memcmp(pair.glyphs + 6, second, 6), 0);
}

TEST(SffLoad, StrayByteSwallowsTheNext25) {
    // Column 0 of a 2 x 2 glyph: "A" (no cell code), 25 bytes that vanish,
    // then 15; column 1: 6, 8.
    std::string cells = "A" + std::string(25, char(15)) + std::string{15, 6, 8} + "//";
    Font font{};
    ASSERT_EQ(load_bytes(font_file("Sized Font File", "010202", "A", cells), font), 0);
    const uint8_t want[] = {'A', 6, 15, 8};
    EXPECT_EQ(std::memcmp(font.glyphs, want, 4), 0);
}

TEST(SffLoad, ShortFilesAndCtrlZLeaveBlankCells) {
    struct Case {
        const char* what;
        std::string cells;
        std::vector<uint8_t> want;  // the 2 x 2 grid, row-major
    } cases[] = {
        {"ends inside the glyph", {15, 6}, {15, 0, 6, 0}},
        {"Ctrl-Z ends the data", {15, 26, 15, 15}, {15, 0, 0, 0}},
        {"ends inside a skip", {15, 'x', 15, 15}, {15, 0, 'x', 0}},
        {"lone CR is a byte", {'\r', 15}, {'\r', 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Font font{};
        ASSERT_EQ(load_bytes(font_file("Sized Font File", "010202", "A", c.cells), font), 0)
            << c.what;
        EXPECT_EQ(std::vector<uint8_t>(font.glyphs, font.glyphs + 4), c.want) << c.what;
    }
    // Cut off inside the header or the set: still loaded, nothing to draw.
    Font cut{};
    EXPECT_EQ(load_bytes("Sized Font File\r\n0102", cut), 0);
    EXPECT_EQ(cut.char_count, 1);
    EXPECT_EQ(cut.char_width, 2);
    Font set_cut{};
    EXPECT_EQ(load_bytes("Sized Font File\r\n830810\r\nABC", set_cut), 0);
    EXPECT_STREQ(set_cut.charset, "ABC");
}

TEST(SffLoad, OversizedAndMeaninglessHeaders) {
    // 99 glyphs of 99 x 99 cells pass 65535 cells: the grid stops there.
    Font big{};
    std::string body(60000, char(15));
    ASSERT_EQ(load_bytes(font_file("Sized Font File", "999999", std::string(99, 'A'), body), big),
              0);
    EXPECT_EQ(big.glyph_bytes, 65535);
    EXPECT_EQ(big.glyphs[0], 15);
    EXPECT_EQ(big.glyphs[99 * 70], 15);  // row 70 of glyph 1 came from column 0
    EXPECT_EQ(big.glyphs[65534], 0) << "past the end of the data";

    struct Case {
        const char* header;
        int16_t count, width, height;
    } cases[] = {
        {"ABCDEF", 188, 210, 232},  // letters count as large digits
        {"  0102", -176, 1, 2},     // spaces make a negative count
        {"01-102", 1, -29, 2},
    };
    for (const auto& c : cases) {
        Font font{};
        ASSERT_EQ(
            load_bytes(font_file("Sized Font File", c.header, "AB", std::string(64, 15)), font), 0)
            << c.header;
        EXPECT_EQ(font.char_count, c.count) << c.header;
        EXPECT_EQ(font.char_width, c.width) << c.header;
        EXPECT_EQ(font.char_height, c.height) << c.header;
        ASSERT_NE(font.charset, nullptr);
        // The set always has room for the renderer's 83-position search.
        EXPECT_EQ(font.charset[83], 0) << c.header;
    }
}

TEST(SffLoad, LooksInTheCurrentDirectoryThenBesideTheProgram) {
    std::string exe_dir = pc::executable_dir();
    ASSERT_FALSE(exe_dir.empty());
    char dir_template[] = "/tmp/sff_cwd_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    std::string cwd = dir_template;
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);

    std::string name = "sff_beside_" + std::to_string(getpid()) + ".SFF";
    auto write = [](const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    write(exe_dir + "/" + name, font_file("Sized Font File", "010101", "B", "\x0f//"));
    Font font{};
    EXPECT_EQ(sff_load(name.c_str(), &font), 0);
    EXPECT_STREQ(font.charset, "B");

    // A directory of that name here is no font file: the one beside the
    // program is still found, and a directory alone cannot be opened.
    ASSERT_EQ(mkdir((cwd + "/" + name).c_str(), 0700), 0);
    Font past_dir{};
    EXPECT_EQ(sff_load(name.c_str(), &past_dir), 0);
    EXPECT_STREQ(past_dir.charset, "B");
    Font dir_only{};
    EXPECT_EQ(sff_load(cwd.c_str(), &dir_only), SFF_ERR_OPEN);
    rmdir((cwd + "/" + name).c_str());

    write(cwd + "/" + name, font_file("Sized Font File", "010101", "C", "\x0f//"));
    Font here{};
    EXPECT_EQ(sff_load(name.c_str(), &here), 0);
    EXPECT_STREQ(here.charset, "C") << "the current directory comes first";

    // A path with a directory is taken as it stands.
    Font with_dir{};
    EXPECT_EQ(sff_load(("./nothing/" + name).c_str(), &with_dir), SFF_ERR_OPEN);

    std::remove((exe_dir + "/" + name).c_str());
    std::remove((cwd + "/" + name).c_str());
    ASSERT_EQ(chdir(old_cwd), 0);
    rmdir(cwd.c_str());
}

TEST(SffLoad, TheSuitesFontIsWellFormed) {
    std::string path = std::string(MODE13_BIN_DIR) + "/REGULAR.SFF";
    if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "REGULAR.SFF not built";
    Font font{};
    ASSERT_EQ(sff_load(path.c_str(), &font), 0);
    EXPECT_EQ(font.char_count, 83);
    EXPECT_STREQ(font.charset, SFF_STANDARD_SET);
    int cells = font.char_width * font.char_height;
    for (int g = 0; g < 83; ++g) {
        int lit = 0;
        for (int i = 0; i < cells; ++i) {
            uint8_t c = font.glyphs[g * cells + i];
            EXPECT_TRUE(c == 15 || c == 6 || c == 8 || c == 7) << "glyph " << SFF_STANDARD_SET[g];
            lit += c == 15;
        }
        EXPECT_GT(lit, 0) << "glyph " << SFF_STANDARD_SET[g] << " is empty";
    }
}

}  // namespace
