// SPDX-License-Identifier: MIT
#pragma once
// snow: one-pixel snowflakes sway, drift with the wind, slide off edges and
// settle on platform patterns, melting or freezing by the temperature.
// The screen itself is the collision map: 0 is empty, 1..64 is not solid
// (falling flakes), 65..255 is solid (platforms, resting and frozen snow).

#include <cstdint>

constexpr int16_t MAX_FLAKES = 2500;
constexpr int16_t DEFAULT_FLAKES = 60;
constexpr int16_t LAST_PATTERN = 4;
constexpr int16_t SOLID_ABOVE = 64;
constexpr int16_t REST_OFFSET = 64;
constexpr int16_t STATUS_COLOUR = 7;

// One sway period; its sum is 0, so the sway alone causes no net drift.
constexpr int16_t SWAY_TABLE[7] = {2, 1, -1, -2, -1, 1, 0};

// The flake records, as nine parallel tables indexed by flake number.
struct FlakeTable {
    int16_t x[MAX_FLAKES];
    int16_t y[MAX_FLAKES];
    int16_t life[MAX_FLAKES];        // resting frames left before melting
    int16_t sway_index[MAX_FLAKES];  // SWAY_TABLE entry to take next
    int16_t sway_timer[MAX_FLAKES];  // falling frames since the last sway value
    int16_t step_timer[MAX_FLAKES];  // falling frames since the last sway step
    int16_t sway[MAX_FLAKES];        // sideways pixels still to move
    int16_t shade[MAX_FLAKES];       // grey level; resting flakes use shade + 64
    int16_t loose[MAX_FLAKES];       // 1 = resting but not fully supported
};

// The screen byte at offset y * 320 + x; 0 off the frame.
int16_t snow_pixel(int16_t x, int16_t y);

void snow_palette();

// Clears the screen and draws pattern 0..4; any other number only clears.
void draw_pattern(int16_t pattern);

// Scatters the first count flakes over free pixels (a fresh scene).
void place_flakes(FlakeTable& f, int16_t count, int16_t chill);
// Starts record i anew as a flake at the top of the screen.
void respawn(FlakeTable& f, int16_t i, int16_t chill);
// One frame of flake i: erase, then fall or rest, then draw.
void update_flake(FlakeTable& f, int16_t i, int16_t wind, int16_t chill);

// Runs the snowfall until Esc; the screen stays in mode 0x13.
void run_snowfall(int16_t count, int16_t pattern);

// The help screen and the status line.
void print_snow_help();
void announce_value(int16_t v);
void status_tick();
void clear_status_field();

// The status line's state. show_values belongs to the snowfall's settings;
// it lives here because the status line reads it every frame.
extern int16_t show_values;
extern int16_t status_value;
extern int16_t status_countdown;
