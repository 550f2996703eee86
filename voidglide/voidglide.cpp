// SPDX-License-Identifier: MIT
// voidglide: a flight through a field of stars steered by keys or by the
// built-in flight script, with seven colour ramps and a random palette.
// Keys: arrows drift, + and - speed, , and . zoom (clearing the screen),
// 0..6 and $ recolour, d runs or stops the script, Esc ends the flight.

#include "voidglide/voidglide.h"

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"
#include "voidglide/farewell_box.h"

// Eighteen commands five characters apart; over one pass they add up to no
// change of any velocity.
const char flight_script[] =
    "rwwwwrwwwwrwwwwrwwwwfwwwwfwwwwbwwwwbwwwwbwwwwbwwwwbwwwwlwwwwfwwwwlwwwwlwwwwfwwwwfwwww"
    "lwwwwwwwwwwwwwwwwww";

void start_flight(FlightState& s, const char* script) {
    s.vel_x = 0;
    s.vel_y = 0;
    s.vel_z = 1;
    s.zoom = 128;
    s.script_on = 0;
    s.step_count = 0;
    s.wait_count = 0;
    s.step_mult = 1;
    int16_t n = 0;
    while (n < SCRIPT_CAPACITY - 1 && script[n] != '\0') {
        s.script[n] = script[n];
        ++n;
    }
    while (n < SCRIPT_CAPACITY) s.script[n++] = '\0';
    s.script_len = 0;
    while (s.script[s.script_len] != '\0') ++s.script_len;
    // Past the last command: the first step wraps to position 0.
    s.script_pos = s.script_len;
}

// Which of red, green and blue follow the entry's index in modes 0..6.
static const uint8_t RAMPS[7][3] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0},
                                    {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

void set_palette_mode(int16_t mode) {
    for (int16_t i = 1; i <= 63; ++i) {
        if (mode == 99) {
            int16_t red = R(63);
            int16_t green = R(63);
            int16_t blue = R(63);
            set_dac(i, red, green, blue);
        } else if (mode >= 0 && mode <= 6) {
            const uint8_t* ramp = RAMPS[mode];
            set_dac(i, ramp[0] * i, ramp[1] * i, ramp[2] * i);
        }
    }
}

// One step reads one command, or a digit and the command after it. A counted
// wait nw idles the next n - 2 steps; the position moves on all the same, so
// the characters under the wait are skipped.
void script_step(FlightState& s) {
    s.script_pos += 1;
    s.step_mult = 1;
    if (s.wait_count > 1) {
        s.wait_count -= 1;
        if (s.wait_count > 1) return;
    }
    s.wait_count = 0;
    if (s.script_pos > s.script_len) s.script_pos = 0;
    if (s.script[s.script_pos] == '@') {
        s.vel_x = 0;
        s.vel_y = 0;
        s.vel_z = 0;
    }
    char c = s.script[s.script_pos];
    if (c >= '1' && c <= '9') {
        s.step_mult = int16_t(c - '0');
        s.script_pos += 1;
    }
    switch (s.script[s.script_pos]) {
        case 'x':
            s.vel_x = 0;
            break;
        case 'y':
            s.vel_y = 0;
            break;
        case 'z':
            s.vel_z = 0;
            break;
        case 'f':
            s.vel_z += s.step_mult;
            break;
        case 'b':
            s.vel_z -= s.step_mult;
            break;
        case 'u':
            s.vel_y += s.step_mult;
            break;
        case 'd':
            s.vel_y -= s.step_mult;
            break;
        case 'l':
            s.vel_x += s.step_mult;
            break;
        case 'r':
            s.vel_x -= s.step_mult;
            break;
        case 'w':
            if (s.step_mult > 1) s.wait_count = s.step_mult;
            break;
        default:
            break;
    }
}

void script_tick(FlightState& s) {
    s.step_count += 1;
    if (s.step_count > STEP_FRAMES) {
        s.step_count = 0;
        if (s.script_on) script_step(s);
    }
}

void move_stars(Star stars[], const FlightState& v) {
    for (int16_t i = 0; i < STAR_COUNT; ++i) {
        Star& s = stars[i];

        int16_t sx, sy;
        if (project_star(s, v.zoom, sx, sy)) {
            int16_t c = get_pixel(sx, sy);
            if (c >= 1 && c <= 63) put_pixel(sx, sy, 0);
        }

        s.z -= v.vel_z;
        s.x -= v.vel_x;
        s.y -= v.vel_y;

        if (s.z < 1 || s.z > 255) {
            s.x = int16_t(R(320) - 159);
            s.y = int16_t(R(200) - 99);
            s.z = int16_t(256 - (s.z + v.vel_z));
        }
        if (s.x < -160 || s.x > 160) {
            s.x = int16_t(-(s.x + v.vel_x));
            s.y = int16_t(R(200) - 99);
            s.z = int16_t(R(255) + 1);
        }
        if (s.y < -100 || s.y > 100) {
            s.x = int16_t(R(320) - 159);
            s.y = int16_t(-(s.y + v.vel_y));
            s.z = int16_t(R(255) + 1);
        }

        if (project_star(s, v.zoom, sx, sy) && get_pixel(sx, sy) == 0)
            put_pixel(sx, sy, 63 - s.z / 4);
    }
}

int16_t handle_key(FlightState& s) {
    uint8_t key = read_key();
    switch (key) {
        case KEY_ESC:
            return 1;
        case ',':
            s.script_on = 0;
            fill_box(0, 0, 319, 199, 0);
            if (s.zoom < 255) s.zoom += 1;
            break;
        case '.':
            s.script_on = 0;
            fill_box(0, 0, 319, 199, 0);
            if (s.zoom > 1) s.zoom -= 1;
            break;
        // The script may have taken a speed past the keys' limits; a key
        // towards the limit brings it back to the limit.
        case '+':
            s.script_on = 0;
            s.vel_z += 1;
            if (s.vel_z > 10) s.vel_z = 10;
            break;
        case '-':
            s.script_on = 0;
            s.vel_z -= 1;
            if (s.vel_z < -10) s.vel_z = -10;
            break;
        case 'd':
        case 'D':
            s.script_on = int16_t(!s.script_on);
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
            s.script_on = 0;
            set_palette_mode(int16_t(key - '0'));
            break;
        case '$':
            s.script_on = 0;
            set_palette_mode(99);
            break;
        case 0: {
            uint8_t scan = read_key();
            if (scan == SCAN_UP) {
                s.script_on = 0;
                s.vel_y -= 1;
                if (s.vel_y < -3) s.vel_y = -3;
            } else if (scan == SCAN_DOWN) {
                s.script_on = 0;
                s.vel_y += 1;
                if (s.vel_y > 3) s.vel_y = 3;
            } else if (scan == SCAN_LEFT) {
                s.script_on = 0;
                s.vel_x -= 1;
                if (s.vel_x < -3) s.vel_x = -3;
            } else if (scan == SCAN_RIGHT) {
                s.script_on = 0;
                s.vel_x += 1;
                if (s.vel_x > 3) s.vel_x = 3;
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

int16_t star_flight() {
    static Star stars[STAR_COUNT];
    FlightState s;
    start_flight(s);

    set_video_mode(0x13);
    set_palette_mode(0);
    scatter_stars(stars);

    for (;;) {
        script_tick(s);
        move_stars(stars, s);
        if (key_waiting() && handle_key(s)) break;
        wait_ms(2);
    }

    set_video_mode(3);
    return 0;
}

int dos_main(int, char*[]) {
    star_flight();
    farewell_box(FarewellVariant::voidglide);
    return 0;
}
