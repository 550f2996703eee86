// SPDX-License-Identifier: MIT
// The random colour ramp and the rising fade of glowbugs and cinders.

#include "glowbugs/palette_walk.h"

#include "toolkit/display.h"
#include "toolkit/services.h"

// Builds the palette and then burns the picture down through it. walk_palette makes low indices
// the dark start of a random ramp, and fade_pass lowers pixel indices step by step, so what was
// drawn bright slides along that ramp. The caller keeps the FadePhases between passes, so
// successive passes touch different pixels.
static int16_t clamp_component(int16_t v) {
    if (v < 0) return 0;
    if (v > 63) return 63;
    return v;
}

void walk_palette(int16_t red, int16_t green, int16_t blue) {
    dos::srand(uint32_t(dos::time(nullptr)));
    for (int16_t i = 0; i <= 63; ++i) {
        set_dac(i, red, green, blue);
        red = int16_t(red + R(5) - 1);
        green = int16_t(green + R(5) - 1);
        blue = int16_t(blue + R(5) - 1);
        red = clamp_component(red);
        green = clamp_component(green);
        blue = clamp_component(blue);
    }
    for (int16_t i = 64; i <= 255; ++i) {
        blue = int16_t(59 + R(5));
        green = int16_t(59 + R(5));
        red = int16_t(59 + R(5));
        set_dac(i, red, green, blue);
    }
}

void fade_pass(FadePhases& phases, int16_t darken) {
    phases.fade_row_phase = int16_t((phases.fade_row_phase + 1) % 4);
    phases.fade_col_phase = int16_t((phases.fade_col_phase + 1) % 3);
    for (int16_t y = phases.fade_row_phase; y < SCREEN_H; y = int16_t(y + 2)) {
        for (int16_t x = phases.fade_col_phase; x < SCREEN_W; x = int16_t(x + 3)) {
            int16_t v = 0;
            // The row below is never rewritten in the same pass, as rows go by twos, so the
            // average uses its old value. Pixels 64 and 0 give 32, and a darken of 2 leaves 30.
            if (y != SCREEN_H - 1)
                v = int16_t((get_pixel(x, y) + get_pixel(x, int16_t(y + 1))) / 2);
            put_pixel(x, y, v < darken ? 0 : v - darken);
        }
    }
}
