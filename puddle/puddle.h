// SPDX-License-Identifier: MIT
#pragma once
// puddle: a liquid of one-pixel molecules that fall, flow and pool on the
// screen, shaded by depth. The screen is the occupancy map: 0 is empty, any
// other value is a molecule drawn in its shade (15..63).

#include <cstdint>

constexpr int16_t MAX_MOLECULES = 6000;
constexpr int16_t DEFAULT_MOLECULES = 3840;
constexpr int16_t MAX_FRAME_DELAY = 150;

struct Molecule {
    int16_t x, vx, y, vy, base_shade;
};

// The main routine's table and settings.
struct Liquid {
    Molecule molecules[MAX_MOLECULES];
    int16_t count = 0;
    int16_t screen_saving = 0;
    int16_t frame_delay = 0;
    int16_t red_factor = 0;
    int16_t green_factor = 2;
    int16_t blue_factor = 3;
    int16_t pour_column = 1;
    int16_t quit_requested = 0;
};

// Reads the command line into count and screen_saving. Returns 2 after the
// usage text for "/?" or "?", else 0.
int16_t read_liquid_args(int argc, char* argv[], int16_t* count, int16_t* screen_saving);
void print_liquid_usage();
void liquid_palette(int16_t red_factor, int16_t green_factor, int16_t blue_factor);
// A screen read by the linear offset: 0 off the frame.
int16_t liquid_pixel(int16_t x, int16_t y);
void scatter_molecules(Liquid& liquid);
void step_molecule(Liquid& liquid, int16_t i);
void screen_saving_actions(Liquid& liquid);
// Reads and handles one waiting key.
void handle_liquid_key(Liquid& liquid);
// One pass of the frame loop: screen-saving actions, every molecule's step,
// the delay, one key.
void liquid_frame(Liquid& liquid);
void fade_to_black(int16_t first, int16_t last, int16_t steps, int16_t delay_ms, int16_t sync);
