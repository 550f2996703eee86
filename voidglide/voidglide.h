#pragma once
// voidglide: a flight through 254 stars drawn as single pixels, shaded by
// depth, steered by keys or by the built-in flight script.

#include <cstdint>

constexpr int16_t STAR_COUNT = 254;
constexpr int16_t SCRIPT_CAPACITY = 256;
// The script timer counts frames 1..STEP_FRAMES and steps on the next one.
constexpr int16_t STEP_FRAMES = 25;

struct Star {
    int16_t x, y, z;
};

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

// One star per depth 1..STAR_COUNT at random x and y.
void scatter_stars(Star stars[]);

// Screen position of a star coordinate: (v * zoom) / z + centre, with the
// product wrapped to 16 bits as the period code computed it.
int16_t project(int16_t v, int16_t zoom, int16_t z, int16_t centre);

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
