// SPDX-License-Identifier: MIT
// puddle: a liquid simulator. Molecules fall, slide off each other, flow
// sideways and pool; the pool is dark at its surface and bright in its
// depth. Usage: puddle [# points] [/S] [/?]

#include "puddle/puddle.h"

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

namespace {

// Runs a liquid whose state lives partly on the screen: a molecule finds free places and its own
// shade by reading pixels. dos_main reads the arguments, sets the mode and palette, scatters the
// molecules and repeats liquid_frame until Esc, then fades out. Molecules step one after another
// in table order, so a later one sees where the earlier ones have just gone. Code that moves a
// molecule elsewhere blacks its old pixel first and leaves the drawing to step_molecule.
constexpr int16_t BASE_SHADE = 63;
// Upper limits on how many picks or table entries one stream, pour or jitter handles; min16 lowers
// them to the molecule count.
constexpr int16_t STREAM_SIZE = 180;
constexpr int16_t POUR_SIZE = 200;
constexpr int16_t JITTER_SIZE = 400;
// Subtracted from vy, so it throws molecules upwards: rows count down the screen.
constexpr int16_t KICK = 10;

int16_t min16(int16_t a, int16_t b) {
    return a < b ? a : b;
}

// 0 to 63 is the range of a 6-bit DAC component, and also of the colour numbers that
// liquid_palette fills.
int16_t clamp_component(int16_t v) {
    return v < 0 ? int16_t(0) : v > 63 ? int16_t(63) : v;
}

void erase(const Molecule& m) {
    put_pixel(m.x, m.y, 0);
}

void beep(int32_t hz) {
    tone_on(hz);
    wait_ms(1);
    tone_off();
}

// A factor one step down (at least 0) or up (at most 3).
void nudge(int16_t& factor, int16_t step) {
    // At 3 the brightest level, 21, already gives 63, so a larger factor would add no range.
    factor = int16_t(factor + step);
    if (factor < 0) factor = 0;
    if (factor > 3) factor = 3;
}

}  // namespace

int16_t read_liquid_args(int argc, char* argv[], int16_t* count, int16_t* screen_saving) {
    *count = 0;
    *screen_saving = 0;
    for (int a = 1; a < argc; ++a) {
        const char* arg = argv[a];
        // Help ends the reading at once with 2, and dos_main then leaves before any graphics mode
        // is set.
        if (dos::strcmp(arg, "/?") == 0 || dos::strcmp(arg, "?") == 0) {
            print_liquid_usage();
            return 2;
        }
        if (dos::strcmp(arg, "/s") == 0 || dos::strcmp(arg, "/S") == 0) *screen_saving = 1;
        // The first argument with a non-zero value sets the count; switches
        // and words read as 0 and leave it open.
        if (*count == 0) *count = int16_t(dos::atoi(arg));
    }
    // The table has MAX_MOLECULES entries, so 9000 becomes 6000. The default is filled in after
    // the loop, which lets a later number still count when earlier arguments read as 0.
    if (*count > MAX_MOLECULES) *count = MAX_MOLECULES;
    if (*count == 0) *count = DEFAULT_MOLECULES;
    return 0;
}

void print_liquid_usage() {
    dos::printf("PUDDLE\n");
    dos::printf("  Liquid simulator\n");
    dos::printf("\n");
    dos::printf("  Usage:\n");
    dos::printf("    PUDDLE[.EXE] [# points] [/S] [/?]\n");
    dos::printf("\n");
    dos::printf("  points  Number of liquid \"molecules\" to be used\n");
    dos::printf("  /S      Turns on screen-saving mode (amazing acrobatic liquid!)\n");
    dos::printf("  /?      Shows this help screen.\n");
    dos::printf("\n");
    dos::printf("  A mode13 animation: keys Q/A W/S E/D tint, 2 3 J R pour and stir, Esc quits.\n");
}

void liquid_palette(int16_t red_factor, int16_t green_factor, int16_t blue_factor) {
    for (int16_t i = 0; i <= 63; ++i) {
        // Levels run from 0 to 21. With factors 0, 2, 3, colour 63 becomes (0, 42, 63) and the
        // surface shade 15 becomes (0, 10, 15). Colour 0 is black whatever the factors, so empty
        // pixels stay dark.
        int16_t level = int16_t(i / 3);
        set_dac(i, clamp_component(int16_t(red_factor * level)),
                clamp_component(int16_t(green_factor * level)),
                clamp_component(int16_t(blue_factor * level)));
    }
}

int16_t liquid_pixel(int16_t x, int16_t y) {
    return get_pixel(x, y);
}

void scatter_molecules(Liquid& liquid) {
    // The old pixels are blacked before the coordinates are overwritten, since nothing else
    // records where they were.
    for (int16_t i = 0; i < liquid.count; ++i) erase(liquid.molecules[i]);
    for (int16_t i = 0; i < liquid.count; ++i) {
        Molecule& m = liquid.molecules[i];
        // Places are not tested for being taken; step_molecule sorts out overlaps when it draws.
        m.x = R(320);
        m.y = R(200);
        m.vx = 0;
        m.vy = R(16);
        m.base_shade = BASE_SHADE;
    }
}

void step_molecule(Liquid& liquid, int16_t i) {
    Molecule& m = liquid.molecules[i];
    // Its own pixel must be emptied first, or the settling loop below would take the molecule for
    // an obstacle to itself.
    put_pixel(m.x, m.y, 0);

    // Fall, slide off the molecule below, or flow sideways; right before
    // left. Nothing on the bottom row flows by itself.
    if (m.y < 199) {
        // Falling changes just the speed here; the move follows below. From row 100 at rest, vy
        // becomes 1 and the row 101, then vy 2 and the row 103.
        if (liquid_pixel(m.x, int16_t(m.y + 1)) == 0) {
            m.vy += 1;
        } else if (m.x < 319 && liquid_pixel(int16_t(m.x + 1), int16_t(m.y + 1)) == 0) {
            m.x += 1;
            m.vy += 1;
        } else if (m.x > 0 && liquid_pixel(int16_t(m.x - 1), int16_t(m.y + 1)) == 0) {
            m.x -= 1;
            m.vy += 1;
        } else if (m.x < 319 && liquid_pixel(int16_t(m.x + 1), m.y) == 0) {
            // Sideways flow shifts the column directly and leaves vx alone, so it builds up no
            // speed.
            m.x += 1;
        } else if (m.x > 0 && liquid_pixel(int16_t(m.x - 1), m.y) == 0) {
            m.x -= 1;
        }
    }

    // Only the destination is tested: a fast molecule passes through.
    m.x = int16_t(m.x + m.vx);
    m.y = int16_t(m.y + m.vy);

    // Settle: back onto the screen, then up out of any taken pixel, losing
    // all speed on the way.
    for (;;) {
        // The limits are checked again in each round, but only the row changes after the first,
        // and it goes up by one, so the loop ends at a free pixel or at row 0. Landing on row 199
        // with 199 and 198 taken ends at 197 with both speeds 0.
        if (m.y < 0) {
            m.vy = 0;
            m.y = 0;
        }
        if (m.y > 199) {
            m.vy = 0;
            m.y = 199;
        }
        if (m.x < 0) {
            m.vx = 0;
            m.x = 0;
        }
        if (m.x > 319) {
            m.vx = 0;
            m.x = 319;
        }
        // Row 0 is accepted even when taken, because there is no row above to move to; molecules
        // can share a pixel there.
        if (m.y == 0 || liquid_pixel(m.x, m.y) == 0) break;
        m.vy = 0;
        m.vx = 0;
        m.y -= 1;
    }

    // Shade by what lies above: alone on the surface 63 / 4 = 15, growing
    // towards 63 with depth.
    int16_t above_y = int16_t(m.y - 1);
    // Under three surface pixels of 15 the shade is (45 + 63) / 4 = 27, and under three of 27 it
    // is 36. Three of 63 give 63 again, the ceiling. The base share keeps the result above 0,
    // which would read as an empty pixel.
    int16_t s = int16_t((liquid_pixel(int16_t(m.x + 1), above_y) + m.base_shade +
                         liquid_pixel(int16_t(m.x - 1), above_y) + liquid_pixel(m.x, above_y)) /
                        4);
    put_pixel(m.x, m.y, clamp_component(s));
}

void screen_saving_actions(Liquid& liquid) {
    int16_t count = liquid.count;
    if (R(200) == 0) {
        liquid.pour_column = int16_t(R(319) + 1);
        int16_t n = min16(count, POUR_SIZE);
        for (int16_t k = 0; k < n; ++k) {
            // Nothing keeps an index from coming up twice, so n counts picks, not distinct
            // molecules.
            Molecule& m = liquid.molecules[R(count)];
            erase(m);
            m.y = R(22);
            m.x = int16_t(liquid.pour_column - 15 + R(31));
            m.vy = 0;
            m.vx = 0;
        }
    }
    // This kick and the next are tested separately, so both can strike in one frame and add up for
    // the first quarter of the table.
    if (R(400) == 0)
        for (int16_t i = 0; i < count / 4; ++i) liquid.molecules[i].vy -= KICK;
    if (R(800) == 0)
        for (int16_t i = 0; i < count; ++i) liquid.molecules[i].vy -= KICK;
    int16_t n = min16(count, JITTER_SIZE);
    // Jitter reaches just the first n table entries, the same ones in each frame.
    for (int16_t i = 0; i < n; ++i) {
        Molecule& m = liquid.molecules[i];
        if (R(5) == 3) m.vy = int16_t(m.vy + 4 - R(9));
        if (R(5) == 3) m.vx = int16_t(m.vx + 4 - R(9));
    }
}

void handle_liquid_key(Liquid& liquid) {
    int key = dos::toupper(read_key());
    if (key == 0) {
        // Without this second read the scan code would be taken for a letter in a later frame: F10
        // has 0x44, which is 'D'.
        read_key();  // the extended key's scan code, unused
        return;
    }
    int16_t count = liquid.count;
    switch (key) {
        case KEY_ESC:
            liquid.quit_requested = 1;
            break;
        case 'Q':
        case 'A':
            // The first key of each pair lowers its factor, the second raises it. Reloading the
            // palette recolours what is already drawn, with no pixel touched.
            nudge(liquid.red_factor, key == 'Q' ? -1 : 1);
            liquid_palette(liquid.red_factor, liquid.green_factor, liquid.blue_factor);
            break;
        case 'W':
        case 'S':
            nudge(liquid.green_factor, key == 'W' ? -1 : 1);
            liquid_palette(liquid.red_factor, liquid.green_factor, liquid.blue_factor);
            break;
        case 'E':
        case 'D':
            nudge(liquid.blue_factor, key == 'E' ? -1 : 1);
            liquid_palette(liquid.red_factor, liquid.green_factor, liquid.blue_factor);
            break;
        case '*':
            // Flips between 1 and 0; liquid_frame tests for exactly 1.
            liquid.screen_saving = int16_t(1 - liquid.screen_saving);
            break;
        case 'R':
            scatter_molecules(liquid);
            break;
        case '2': {
            // A thin stream from one point of the top row.
            liquid.pour_column = int16_t(R(319) + 1);
            int16_t n = min16(count, STREAM_SIZE);
            for (int16_t k = 0; k < n; ++k) {
                Molecule& m = liquid.molecules[R(count)];
                erase(m);
                // All picks land on one pixel at rest; step_molecule parts them as each finds the
                // places around it taken.
                m.x = liquid.pour_column;
                m.y = 0;
                m.vy = 0;
                m.vx = 0;
            }
            break;
        }
        case '3':
            // The whole liquid as one blob at the top.
            liquid.pour_column = int16_t(R(301) + 9);
            for (int16_t i = 0; i < count; ++i) {
                Molecule& m = liquid.molecules[i];
                erase(m);
                m.x = int16_t(liquid.pour_column - 9 + R(19));
                m.y = R(9);
                m.vx = 0;
                m.vy = 0;
            }
            break;
        case 'J':
            for (int16_t i = 0; i < count; ++i) liquid.molecules[i].vy -= KICK;
            break;
        case '+':
            liquid.frame_delay += 1;
            // The beep marks the limit, both on reaching it and on each further press.
            if (liquid.frame_delay >= MAX_FRAME_DELAY) {
                liquid.frame_delay = MAX_FRAME_DELAY;
                beep(700);
            }
            break;
        case '-':
            liquid.frame_delay -= 1;
            if (liquid.frame_delay <= 0) {
                liquid.frame_delay = 0;
                beep(500);
            }
            break;
        default:
            break;
    }
}

void liquid_frame(Liquid& liquid) {
    // Runs before the steps so that new places and speeds show in the same frame.
    if (liquid.screen_saving == 1) screen_saving_actions(liquid);
    for (int16_t i = 0; i < liquid.count; ++i) step_molecule(liquid, i);
    wait_ms(liquid.frame_delay);
    // One key at most is handled per frame; further ones wait for the next.
    if (key_waiting()) handle_liquid_key(liquid);
}

void fade_to_black(int16_t first, int16_t last, int16_t steps, int16_t delay_ms, int16_t sync) {
    // The range may be given in either order.
    if (last < first) swap_ints(&first, &last);
    for (int16_t step = 0; step < steps; ++step) {
        if (sync) wait_retrace();
        for (int16_t i = first; i <= last; ++i) {
            uint8_t red, green, blue;
            // Works from the current DAC values, so any tint fades. Components drop by 1 per step
            // and stop at 0: 42 is gone after 42 steps, 63 after 63, so 64 steps reach full black.
            get_dac(i, &red, &green, &blue);
            if (red > 0) --red;
            if (green > 0) --green;
            if (blue > 0) --blue;
            set_dac(i, red, green, blue);
        }
        wait_ms(delay_ms);
    }
}

int dos_main(int argc, char* argv[]) {
    Liquid liquid;
    if (read_liquid_args(argc, argv, &liquid.count, &liquid.screen_saving) != 0) return 2;

    // Seeded before scatter_molecules makes the first draws.
    dos::srand(uint32_t(dos::time(nullptr)));
    set_video_mode(0x13);
    liquid_palette(liquid.red_factor, liquid.green_factor, liquid.blue_factor);
    // At the first start nothing is drawn yet, so the erase pass touches
    // only black pixels.
    for (int16_t i = 0; i < MAX_MOLECULES; ++i) liquid.molecules[i] = Molecule{0, 0, 0, 0, 0};
    scatter_molecules(liquid);

    while (liquid.quit_requested == 0) liquid_frame(liquid);

    fade_to_black(0, 63, 64, 5, 1);
    // Back to text mode before the closing line is printed.
    set_video_mode(3);
    dos::printf("Thanks for using this program! Liquid simulation from the mode13 suite.\n");
    return 0;
}
