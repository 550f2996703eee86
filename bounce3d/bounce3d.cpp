// SPDX-License-Identifier: MIT
// bounce3d: a 3-D particle fountain. Up to 2000 particles fall under an
// adjustable gravity; each one reaching the floor is launched again, upward
// with a random sideways and depth spread, from a point just below the
// centre of the screen. Drawn in perspective in the grey ramp of the default
// palette: near particles dark, far ones bright.
//
// Usage: bounce3d [particles [launch speed [spread]]]
// Keys: + - gravity, [ ] frame delay, Up Down launch speed, Left Right
// spread, Space restart, Esc quit. A setting beeps when it hits a limit.

#include "bounce3d/bounce3d.h"

#include <cstdint>

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

// A launch velocity for spread s: -s .. just below +s in steps of 0.01.
static float V(double s) {
    int32_t r = dos::rand();
    return float((double(int32_t(double(r) * 200 * s / 32768)) - 100 * s) / 100);
}

static void beep(int32_t hz) {
    tone_on(hz);
    wait_ms(1);
    tone_off();
}
static void high_beep() {
    beep(1000);
}
static void low_beep() {
    beep(100);
}

void read_command_line(Fountain& f, int argc, char* argv[]) {
    int16_t count = argc > 1 ? int16_t(dos::atoi(argv[1])) : int16_t(40);
    int16_t speed = argc > 2 ? int16_t(dos::atoi(argv[2])) : int16_t(10);
    int16_t spread = argc > 3 ? int16_t(dos::atoi(argv[3])) : int16_t(2);
    if (count <= 0 || count > MAX_PARTICLES) count = 40;
    if (speed <= 0 || speed > 70) speed = 10;
    if (spread <= 0 || spread > 5) spread = 2;
    f.particle_count = count;
    f.launch_speed = speed;
    f.spread = spread;
}

void start_scene(Fountain& f) {
    fill_box_columns(0, 0, 319, 199, 0);
    for (int16_t i = 0; i < f.particle_count; ++i) {
        f.px[i] = float(R(320) - 160);
        f.py[i] = float(R(200) - 100);
        f.pz[i] = EMIT_Z;
        f.vx[i] = V(f.spread);
        f.vy[i] = 0;
        f.vz[i] = V(f.spread);
    }
}

bool project(float px, float py, float pz, int16_t* x, int16_t* y) {
    float sx = px * FOCAL / pz;
    float sy = py * FOCAL / pz;
    // Far outside the screen (a particle that flew off for good) is simply
    // not drawn; the bound also keeps the conversion to an integer defined.
    if (!(sx > -1000 && sx < 1000 && sy > -1000 && sy < 1000)) return false;
    int16_t ix = int16_t(int16_t(sx) + VIEW_X);
    int16_t iy = int16_t(int16_t(sy) + VIEW_Y);
    if (ix < 0 || ix > 319 || iy < 0 || iy > 199) return false;
    *x = ix;
    *y = iy;
    return true;
}

void move_particle(Fountain& f, int16_t i) {
    f.vy[i] += f.gravity;
    f.px[i] += f.vx[i];
    f.py[i] += f.vy[i];
    f.pz[i] += f.vz[i];
    if (f.pz[i] <= 0) f.pz[i] = NEAR_Z;
    if (f.pz[i] >= FAR_Z) f.pz[i] = FAR_Z;
    if (f.py[i] >= FLOOR_Y) {
        f.py[i] = FLOOR_Y;
        f.px[i] = EMIT_X;
        f.pz[i] = EMIT_Z;
        f.vx[i] = V(f.spread);
        int32_t r = dos::rand();
        double k = double(int32_t(double(r) * (f.launch_speed / 15.0) / 32768));
        f.vy[i] = float(-(f.launch_speed * 14 / 15.0 + k));
        f.vz[i] = V(f.spread);
    }
}

int16_t handle_key(Fountain& f, uint8_t key) {
    switch (key) {
        case KEY_ESC:
            f.done = true;
            break;
        case KEY_SPACE:
            start_scene(f);
            return 1;
        case '+':
            f.gravity = float(f.gravity + 0.1);
            if (f.gravity > 5) {
                f.gravity = 5;
                high_beep();
            }
            break;
        case '-':
            f.gravity = float(f.gravity - 0.1);
            if (f.gravity < 0) {
                f.gravity = 0;
                low_beep();
            }
            break;
        case '[':
            if (--f.frame_delay < 0) {
                f.frame_delay = 0;
                low_beep();
            }
            break;
        case ']':
            if (++f.frame_delay > 200) {
                f.frame_delay = 200;
                high_beep();
            }
            break;
        case 0:
            switch (read_key()) {
                case SCAN_UP:
                    if (++f.launch_speed > 70) {
                        f.launch_speed = 70;
                        high_beep();
                    }
                    break;
                case SCAN_DOWN:
                    if (--f.launch_speed < 1) {
                        f.launch_speed = 1;
                        low_beep();
                    }
                    break;
                case SCAN_LEFT:
                    f.spread -= 0.1;
                    if (f.spread < 0.3) {
                        f.spread = 0;
                        low_beep();
                    }
                    break;
                case SCAN_RIGHT:
                    f.spread += 0.1;
                    if (f.spread > 5) {
                        f.spread = 5;
                        high_beep();
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return 0;
}

int16_t run_frame(Fountain& f) {
    for (int16_t i = 0; i < f.particle_count; ++i) {
        int16_t x, y;
        if (project(f.px[i], f.py[i], f.pz[i], &x, &y)) put_pixel(x, y, 0);
        move_particle(f, i);
        if (project(f.px[i], f.py[i], f.pz[i], &x, &y)) put_pixel(x, y, 16 + int16_t(f.pz[i] / 16));
        if (key_waiting() && handle_key(f, read_key())) return 1;
    }
    wait_ms(f.frame_delay);
    return 0;
}

int dos_main(int argc, char* argv[]) {
    static Fountain f;  // 48 KB of particle tables, held for the whole run
    set_video_mode(0x13);
    read_command_line(f, argc, argv);
    f.gravity = 0.6f;
    f.frame_delay = 0;
    start_scene(f);
    while (!f.done) run_frame(f);
    set_video_mode(3);
    return 0;
}
