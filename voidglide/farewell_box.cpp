// SPDX-License-Identifier: MIT
#include "voidglide/farewell_box.h"

#include <cstdint>
#include <string>

#include "toolkit/console.h"
#include "toolkit/services.h"

namespace {

// Text colours of the standard 16-colour palette used here.
constexpr uint8_t BLACK = 0, BLUE = 1, LIGHT_GREY = 7, LIGHT_GREEN = 10, WHITE = 15;

constexpr int BOX_W = 68;

void set_colours(uint8_t background, uint8_t foreground) {
    console_set_attr(uint8_t((background << 4) | foreground));
}

// Each line of the box ends in line feed, then carriage return, so the next
// one starts at column 1 of the row below.
void write_line(const std::string& line) {
    console_write(line.c_str());
    console_write("\n\r");
}

// The top border with a bracketed gap of `gap` blanks for the title.
std::string top_line(int gap) {
    std::string line;
    line += char(0xDA);
    line += char(0xC4);
    line += '[';
    line += std::string(size_t(gap), ' ');
    line += ']';
    line += std::string(size_t(BOX_W - 5 - gap), char(0xC4));
    line += char(0xBF);
    return line;
}

std::string middle_line() {
    return char(0xB3) + std::string(BOX_W - 2, ' ') + char(0xB3);
}

// The bottom border with a 17-blank gap (columns 49..65) for the credit.
std::string bottom_line() {
    std::string line;
    line += char(0xC0);
    line += std::string(46, char(0xC4));
    line += '[';
    line += std::string(17, ' ');
    line += ']';
    line += char(0xC4);
    line += char(0xD9);
    return line;
}

void write_at(int16_t col, int16_t row, const char* text) {
    set_cursor(col, row);
    console_write(text);
}

}  // namespace

void farewell_box(FarewellVariant variant) {
    bool voidglide = variant == FarewellVariant::voidglide;
    const char* title =
        voidglide ? "Thanks for using Voidglide 4!" : "Thanks for using this program!";

    set_colours(BLUE, WHITE);
    set_cursor(1, 1);
    write_line(top_line(voidglide ? 29 : 30));
    for (int i = 0; i < 7; ++i) write_line(middle_line());
    write_line(bottom_line());

    set_colours(BLUE, LIGHT_GREEN);
    write_at(4, 1, title);
    write_at(49, 9, "mode13 developers");

    set_colours(BLUE, WHITE);
    write_at(2, 3, " If you like this program and want to see more programs like");
    write_at(2, 4, "  this, write me!  All comments, questions, donations, etc.");
    write_at(2, 5, "   can be directed to:");
    write_at(20, 6, "The mode13 developers");
    write_at(20, 7, "care of the README in the source tree");
    write_at(20, 8, "Thank you for flying with us!");

    if (voidglide) {
        set_cursor(1, 9);
    } else {
        set_cursor(1, 10);
        set_colours(BLACK, LIGHT_GREY);
    }
}
