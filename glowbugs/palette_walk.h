// SPDX-License-Identifier: MIT
#pragma once
// The colour ramp and the fade pass that glowbugs and cinders share.

#include <cstdint>

// Seeds the random generator from the clock, then sets entries 0..63 to a
// ramp that starts at (red, green, blue) and climbs by a random step of
// -1..+3 per component per entry (clamped to 0..63), and entries 64..255 to
// near-white with a slight random tint (each component 59..63).
void walk_palette(int16_t red, int16_t green, int16_t blue);

// Where the next fade pass starts; both phases are advanced before use.
struct FadePhases {
    int16_t fade_row_phase = 0;  // cycles 1, 2, 3, 0
    int16_t fade_col_phase = 0;  // cycles 1, 2, 0
};

// One fade pass over a sixth of the screen: every second row from the row
// phase, and in it every third column from the column phase. Each touched
// pixel takes the average of itself and the pixel below, darkened by
// `darken` ramp steps (0 when the average is below that); the bottom row is
// cleared. Trails therefore rise while they fade toward index 0.
void fade_pass(FadePhases& phases, int16_t darken);
