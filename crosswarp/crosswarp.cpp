// SPDX-License-Identifier: MIT
// crosswarp: a flight through stars drawn as small crosses, reborn at a birth
// point that wanders by cosines. Keys: arrows drift, + and - speed, , and .
// zoom (clearing the screen), [ and ] frame delay, z and x how often the
// wandering changes character, Esc ends the flight.

#include "crosswarp/crosswarp.h"

#include <cmath>

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"
#include "voidglide/farewell_box.h"

// CrossState has no default initialisers, so this must run before the first move_stars call. It
// resets the settings and the wander state, but leaves the stars themselves to scatter_stars.
void start_cross(CrossState& s) {
    s.vel_x = 0;
    s.vel_y = 0;
    s.vel_z = 1;
    s.zoom = 128;
    s.frame_delay = 2;
    s.freq_period = 750;
    s.respawn_count = 0;
    s.wander_y = int16_t(R(320) - 160);
    s.wander_y_step = 1;
    s.wander_x = int16_t(R(320) - 160);
    s.wander_x_step = 1;
    s.wander_y_freq = 1;
    s.wander_y_freq_step = 1;
    s.wander_x_freq = 1;
    s.wander_x_freq_step = 1;
}

void respawn_star(Star& star, CrossState& s) {
    s.wander_y += s.wander_y_step;
    // The step flips only after the value has passed the limit: 161 is still used for this birth,
    // and the next respawn brings it back to 160.
    if (s.wander_y > 160 || s.wander_y < -160) s.wander_y_step = int16_t(-s.wander_y_step);
    s.wander_x += s.wander_x_step;
    if (s.wander_x > 160 || s.wander_x < -160) s.wander_x_step = int16_t(-s.wander_x_step);

    s.respawn_count += 1;
    // With the starting period of 750, the 751st respawn changes both multipliers and restarts the
    // count. A period of 0 changes them at every respawn.
    if (s.respawn_count > s.freq_period) {
        s.respawn_count = 0;
        s.wander_y_freq += s.wander_y_freq_step;
        if (s.wander_y_freq > 800 || s.wander_y_freq < 1)
            s.wander_y_freq_step = int16_t(-s.wander_y_freq_step);
        s.wander_x_freq += s.wander_x_freq_step;
        if (s.wander_x_freq > 175 || s.wander_x_freq < 1)
            s.wander_x_freq_step = int16_t(-s.wander_x_freq_step);
    }

    // The product is cut to 16 bits before it serves as an angle in radians, so large values wrap:
    // 100 * 400 = 40000 becomes -25536. The cosine accepts any angle, which keeps the birth point
    // within 40 of the centre on each axis.
    int16_t a = int16_t(s.wander_y * s.wander_y_freq);
    int16_t b = int16_t(s.wander_x * s.wander_x_freq);
    float fy = float(std::cos(double(a)) * WANDER_RADIUS);
    float fx = float(std::cos(double(b)) * WANDER_RADIUS);
    star.x = int16_t(fx);
    star.y = int16_t(fy);
    // Adding vel_z undoes the move just made. At speed 1 a star going from depth 1 to 0 is reborn
    // at 255; flying backward at -1, one going from 255 to 256 is reborn at 1.
    star.z = int16_t(256 - (star.z + s.vel_z));
}

// The five pixels of a cross; the arms past the right or bottom edge are
// left out (column 320 would address the next row's first pixel).
static void plot_cross(int16_t sx, int16_t sy, int centre, int arm) {
    put_pixel(sx, sy, centre);
    if (sx + 1 < 320) put_pixel(int16_t(sx + 1), sy, arm);
    put_pixel(int16_t(sx - 1), sy, arm);
    if (sy + 1 < 200) put_pixel(sx, int16_t(sy + 1), arm);
    put_pixel(sx, int16_t(sy - 1), arm);
}

void move_stars(Star stars[], CrossState& s) {
    for (int16_t i = 0; i < STAR_COUNT; ++i) {
        Star& star = stars[i];

        int16_t sx, sy;
        // Erasing recomputes the old cross from the star's position and the zoom, so it must come
        // before the move and needs the zoom the cross was drawn with.
        if (project_star(star, s.zoom, sx, sy)) plot_cross(sx, sy, 0, 0);

        star.z -= s.vel_z;
        star.x -= s.vel_x;
        star.y -= s.vel_y;

        // The limits apply to the star's own coordinates, not to its screen position.
        if (star.z < 1 || star.z > 255 || star.x < -160 || star.x > 160 || star.y < -100 ||
            star.y > 100)
            respawn_star(star, s);

        if (project_star(star, s.zoom, sx, sy))
            plot_cross(sx, sy, 95 - star.z / 4, 167 - star.z / 4);
    }
}

int16_t handle_key(CrossState& s) {
    uint8_t key = read_key();
    switch (key) {
        case KEY_ESC:
            return 1;
        case ',':
            // A new zoom would make the next erase miss the crosses already drawn, so the whole
            // screen is cleared first.
            fill_box(0, 0, 319, 199, 0);
            if (s.zoom < 255) s.zoom += 1;
            break;
        case '.':
            fill_box(0, 0, 319, 199, 0);
            if (s.zoom > 1) s.zoom -= 1;
            break;
        case '+':
            if (s.vel_z < 10) s.vel_z += 1;
            break;
        case '-':
            if (s.vel_z > -10) s.vel_z -= 1;
            break;
        case '[':
            if (s.frame_delay > 0) s.frame_delay -= 1;
            break;
        case ']':
            if (s.frame_delay < 25) s.frame_delay += 1;
            break;
        case 'z':
        case 'Z':
            s.freq_period -= 3;
            if (s.freq_period < 0) s.freq_period = 0;
            break;
        case 'x':
        case 'X':
            s.freq_period += 3;
            if (s.freq_period > 9000) s.freq_period = 9000;
            break;
        case 0: {
            // The second half must be read here, or the next call would take it for an ordinary
            // key.
            uint8_t scan = read_key();
            if (scan == SCAN_UP && s.vel_y > -3) s.vel_y -= 1;
            if (scan == SCAN_DOWN && s.vel_y < 3) s.vel_y += 1;
            if (scan == SCAN_LEFT && s.vel_x > -3) s.vel_x -= 1;
            if (scan == SCAN_RIGHT && s.vel_x < 3) s.vel_x += 1;
            break;
        }
        default:
            break;
    }
    return 0;
}

int16_t cross_flight() {
    static Star stars[STAR_COUNT];
    CrossState s;
    start_cross(s);

    set_video_mode(0x13);
    scatter_stars(stars);

    for (;;) {
        move_stars(stars, s);
        // At most one key is handled per frame, and Esc leaves before the frame delay.
        if (key_waiting() && handle_key(s)) break;
        wait_ms(s.frame_delay);
    }

    set_video_mode(3);
    return 0;
}

int dos_main(int, char*[]) {
    cross_flight();
    farewell_box(FarewellVariant::crosswarp);
    return 0;
}
