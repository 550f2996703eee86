// SPDX-License-Identifier: MIT
// The help screen printed by "/?" and the status line that shows a changed
// setting in the top-left corner and fades it out.

#include <cstring>
#include <iterator>

#include "snow/snow.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

int16_t show_values = -1;
int16_t status_value = 0;
int16_t status_countdown = 0;

// ------------------------------------------------------------ help screen

namespace {

constexpr char HELP_DOT = '\xF9';  // the code page's small centred dot
constexpr int HELP_WIDTH = 48;

constexpr char TOP_BORDER[] = " ..Snow..............by.the.mode13.developers.. ";
static_assert(sizeof TOP_BORDER - 1 == HELP_WIDTH);

// The framed page: a line that is nullptr stands for a section rule, whose
// title is the next entry.
const char* const HELP_BODY[] = {
    ":                                              :",
    nullptr,
    "Command line",
    ":                                              :",
    ":  SNOW[.EXE] [s [p]] | [/?]                   :",
    ":                                              :",
    ":  where...                                    :",
    ":   s     = number of snowflakes on screen     :",
    ":   p     = platform pattern to use at startup :",
    ":  /?     = this help screen                   :",
    ":                                              :",
    nullptr,
    "Keys",
    ":                                              :",
    ":   S     = toggle show variables when changed :",
    ":   W     = toggle random winds                :",
    ":  space  = reset program                      :",
    ":  z/x    = clear screen & draw next pattern   :",
    ":  +/-    = slow/speed up snow                 :",
    ":  [/]    = decrease/increase temperature      :",
    ":  arrows = wind direction                     :",
    ":                                              :",
};

void print_help_line(const char* line) {
    dos::printf("%s\n", line);
}

// ":" two dots, the title, dots to the frame's right side, ":".
void print_section_rule(const char* title) {
    char line[HELP_WIDTH + 1];
    std::memset(line, HELP_DOT, HELP_WIDTH);
    line[0] = ':';
    line[HELP_WIDTH - 1] = ':';
    std::memcpy(line + 3, title, std::strlen(title));
    line[HELP_WIDTH] = '\0';
    print_help_line(line);
}

void print_bottom_border() {
    char line[HELP_WIDTH + 1];
    std::memset(line, '.', HELP_WIDTH);
    line[0] = HELP_DOT;
    line[HELP_WIDTH - 1] = HELP_DOT;
    line[HELP_WIDTH] = '\0';
    print_help_line(line);
}

}  // namespace

void print_snow_help() {
    print_help_line(TOP_BORDER);
    for (size_t i = 0; i < std::size(HELP_BODY); ++i) {
        if (HELP_BODY[i] == nullptr) {
            print_section_rule(HELP_BODY[++i]);
        } else {
            print_help_line(HELP_BODY[i]);
        }
    }
    print_bottom_border();
}

// ------------------------------------------------------------ status line

void announce_value(int16_t v) {
    status_value = v;
    status_countdown = 99;
}

void clear_status_field() {
    console_goto(1, 1);
    dos::printf("            ");
}

// Shows the announced value in the top-left text cell and fades palette
// index 7, the colour console text takes on the graphics screen: white while
// n >= 64, ever faster towards black as the count runs out.
void status_tick() {
    if (show_values != 1 || status_countdown <= 0) return;
    status_countdown = int16_t(status_countdown - 1);
    int16_t n = int16_t(status_countdown + 1);
    int16_t level = int16_t(63 - 63 / n);
    set_dac(STATUS_COLOUR, level, level, level);
    console_goto(1, 1);
    if (status_countdown > 0) {
        dos::printf("%d    ", status_value);
    } else {
        dos::printf("            ");  // the last frame blanks the field
    }
}
