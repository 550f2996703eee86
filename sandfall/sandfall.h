// SPDX-License-Identifier: MIT
#pragma once
// sandfall: grey grains fall from the top of the screen, bounce off the edges
// and off the pile, slide and come to rest. The screen is the pile: a pixel
// of colour 0 is free, any other colour is taken.

#include <cstdint>

constexpr int16_t GRAIN_COUNT = 10;
constexpr int16_t FIRST_GRAIN_COLOR = 23;
constexpr int16_t LAST_GRAIN_COLOR = 63;
constexpr int16_t MAX_FRAME_DELAY = 9999;

// The grains in flight and the program's two counters.
struct Sandfall {
    float grain_x[GRAIN_COUNT];
    float grain_y[GRAIN_COUNT];
    float grain_vx[GRAIN_COUNT];
    float grain_vy[GRAIN_COUNT];
    int16_t grain_color[GRAIN_COUNT];
    int16_t grain_settled[GRAIN_COUNT];
    int16_t next_color = 48;
    int16_t frame_delay = 0;
};

// Entries 0..63 become the grey ramp (i, i, i).
void set_grey_palette();
// The first ten grains on the top row, three pixels apart.
void start_grains(Sandfall& s);
// One update of grain i: erase, move, bounce, lift, rest or slide, draw, and
// a new grain at a random column once it has come to rest.
void update_grain(Sandfall& s, int16_t i);
// Handles every waiting key; returns 1 when Esc was read.
int16_t handle_sandfall_keys(Sandfall& s);
