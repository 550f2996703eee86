// SPDX-License-Identifier: MIT
// make_sff: builds a Sized Font File from a file of glyph pictures.
//
//   make_sff GLYPHS OUT.SFF
//
// The pictures file has a "size W H" line, optionally a "set CHARS" line
// (the characters of a font other than the standard set, in glyph order),
// then for every character of the set a "glyph C" line followed by H rows
// of W cells, each cell one of '#' (pen colour, code 15), 'o' (code 6), ':'
// (code 8) or '.' (blank, code 7). Lines starting with '#' before a glyph,
// and blank lines, are comments. The font is written the way DOS wrote text
// files, with CR LF line ends, glyphs in set order, each stored column by
// column and followed by "//", and the closing text at the end.

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "toolkit/sized_font.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "make_sff: %s\n", what.c_str());
    return 1;
}

bool cell_code(char c, uint8_t& code) {
    switch (c) {
        case '#':
            code = SFF_CELL_COLOR;
            return true;
        case 'o':
            code = SFF_CELL_SHADE_DARK;
            return true;
        case ':':
            code = SFF_CELL_SHADE_GREY;
            return true;
        case '.':
            code = SFF_CELL_BLANK;
            return true;
        default:
            return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: make_sff GLYPHS OUT.SFF");
    std::ifstream in(argv[1]);
    if (!in) return fail(std::string("cannot read ") + argv[1]);

    int width = 0, height = 0;
    std::string set(SFF_STANDARD_SET);
    std::map<char, std::vector<std::string>> pictures;
    std::string line;
    int line_no = 0;
    auto where = [&] { return std::string(argv[1]) + ":" + std::to_string(line_no) + ": "; };
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("size ", 0) == 0) {
            if (std::sscanf(line.c_str() + 5, "%d %d", &width, &height) != 2 || width < 1 ||
                width > 99 || height < 1 || height > 99)
                return fail(where() + "size needs a width and a height of 1 to 99");
            continue;
        }
        if (line.rfind("set ", 0) == 0) {
            set = line.substr(4);
            if (set.empty() || set.size() > 99)
                return fail(where() + "a set has 1 to 99 characters");
            continue;
        }
        if (line.rfind("glyph ", 0) != 0 || line.size() != 7)
            return fail(where() + "expected \"glyph C\" with one character");
        if (width == 0) return fail(where() + "the size line must come first");
        char c = line[6];
        if (pictures.count(c)) return fail(where() + "second picture of '" + c + "'");
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            ++line_no;
            if (!std::getline(in, line)) return fail(where() + "the picture ends early");
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (int(line.size()) != width)
                return fail(where() + "a row of '" + c + "' must have " + std::to_string(width) +
                            " cells");
            uint8_t code;
            for (char cell : line)
                if (!cell_code(cell, code))
                    return fail(where() + "unknown cell '" + std::string(1, cell) + "'");
            rows.push_back(line);
        }
        pictures[c] = rows;
    }

    for (char c : set)
        if (!pictures.count(c)) return fail(std::string("no picture for '") + c + "'");
    if (pictures.size() != set.size()) return fail("a picture for a character outside the set");

    std::string out = std::string(SFF_SIGNATURE) + "\r\n";
    char header[16];
    std::snprintf(header, sizeof header, "%02d%02d%02d\r\n", int(set.size()), width, height);
    out += header;
    out += set + "\r\n";
    out += "//";  // two bytes the reader passes over before the glyphs
    for (char c : set) {
        const auto& rows = pictures[c];
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                uint8_t code = 0;
                cell_code(rows[size_t(y)][size_t(x)], code);
                out += char(code);
            }
        out += "//";
    }
    out += SFF_END_TEXT;
    out += "\r\n";

    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return fail(std::string("cannot write ") + argv[2]);
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : fail(std::string("cannot write ") + argv[2]);
}
