// SPDX-License-Identifier: MIT
#pragma once
// voidglide: a flight through 254 stars drawn as single pixels, shaded by
// depth, steered by keys or by the built-in flight script.

#include <cstdint>

#include "voidglide/star_field.h"

constexpr int16_t SCRIPT_CAPACITY = 256;
// The script timer counts frames 1..STEP_FRAMES and steps on the next one.
constexpr int16_t STEP_FRAMES = 25;

// The viewer and the flight script. star_flight keeps one for the whole run.
struct FlightState {
    int16_t vel_x, vel_y, vel_z;
    int16_t zoom;
    int16_t script_on;
    int16_t step_count;
    int16_t script_pos;
    int16_t wait_count;
    int16_t step_mult;
    char script[SCRIPT_CAPACITY];
    int16_t script_len;
};

extern const char flight_script[];

// Start values; the script text (at most 255 characters) is copied into the
// working string and its length taken once.
void start_flight(FlightState& s, const char* script = flight_script);

// Palette entries 1..63 for mode 0..6, or random colours for mode 99.
void set_palette_mode(int16_t mode);

// The frame's script timer: a step every STEP_FRAMES + 1 frames, when on.
void script_tick(FlightState& s);
void script_step(FlightState& s);

// Erase, move, respawn and draw every star, first to last.
void move_stars(Star stars[], const FlightState& s);

// Reads one key (both halves of an extended key) and acts on it; returns 1
// for Esc.
int16_t handle_key(FlightState& s);

// The whole flight, from the mode switch to the return to text mode.
int16_t star_flight();
