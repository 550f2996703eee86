// SPDX-License-Identifier: MIT
#pragma once
// crosswarp: a flight through 254 stars drawn as five-pixel crosses, reborn
// at a birth point that wanders by the cosines of two drifting phases.

#include <cstdint>

#include "voidglide/star_field.h"

constexpr float WANDER_RADIUS = 40.0f;

// The viewer, the pace and the wandering birth point. cross_flight keeps one
// for the whole run.
struct CrossState {
    int16_t vel_x, vel_y, vel_z;
    int16_t zoom;
    int16_t frame_delay;
    int16_t freq_period;
    int16_t respawn_count;
    int16_t wander_y, wander_y_step;
    int16_t wander_x, wander_x_step;
    int16_t wander_y_freq, wander_y_freq_step;
    int16_t wander_x_freq, wander_x_freq_step;
};

// Start values; draws the two starting phases (y first, then x).
void start_cross(CrossState& s);

// Moves the birth point on by one respawn and puts the star there, at depth
// 256 minus the depth it had before its last move.
void respawn_star(Star& star, CrossState& s);

// Erase, move, respawn and draw every star, first to last.
void move_stars(Star stars[], CrossState& s);

// Reads one key (both halves of an extended key) and acts on it; returns 1
// for Esc.
int16_t handle_key(CrossState& s);

// The whole flight, from the mode switch to the return to text mode.
int16_t cross_flight();
