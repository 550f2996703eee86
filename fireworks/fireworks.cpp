// SPDX-License-Identifier: MIT
// fireworks: bursts of sparks in four colour bands fly, fall under gravity
// and fade. Usage: fireworks [fireworks [particles]]

#include <cstdint>
#include <new>

#include "fireworks/fireworks.h"
#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

// Animates sparks held in fixed tables, one row per firework. dos_main loads the palette, then
// run_fireworks obtains the tables, fills the rows through burst and steps one firework after
// another: a live spark is erased, moved, aged and, if it survives, drawn again. Its colour is its
// band's first entry plus its remaining life, so the palette ramps are what makes it fade. A row
// without live sparks is burst again until Esc ends the run.
constexpr int16_t MAX_FIREWORKS = 5;
constexpr int16_t MAX_PARTICLES = 90;
constexpr double GRAVITY = 0.1;

// The particle tables of one run, obtained once by run_fireworks.
struct FireworkTables {
    float spark_x[MAX_FIREWORKS][MAX_PARTICLES];
    float spark_y[MAX_FIREWORKS][MAX_PARTICLES];
    float spark_vx[MAX_FIREWORKS][MAX_PARTICLES];
    float spark_vy[MAX_FIREWORKS][MAX_PARTICLES];
    int16_t spark_life[MAX_FIREWORKS][MAX_PARTICLES];
    uint8_t spark_alive[MAX_FIREWORKS][MAX_PARTICLES];
    int16_t burst_color[MAX_FIREWORKS];
};

void set_fireworks_palette() {
    for (int16_t i = 1; i <= 63; ++i) {
        // Brightness runs from 32 at i = 1 to 63 at i = 63, so a spark at its last drawn life of 1
        // still has half strength.
        int16_t v = int16_t(i / 2 + 32);
        set_dac(i, v, 0, 0);
        set_dac(i + 64, 0, v, 0);
        set_dac(i + 128, 0, 0, v);
        set_dac(i + 192, v, v, 0);
    }
    // Sparkle: now and then an entry flashes white, more often towards the
    // bright end of each band.
    const int16_t bases[4] = {0, 64, 128, 192};
    for (int16_t i = 0; i <= 63; ++i)
        for (int16_t b : bases)
            if (R(int16_t(63 - i)) == 2) set_dac(b + i, 63, 63, 63);
    // Comes after both loops because they write entry 7 too.
    set_dac(7, 42, 42, 42);
}

static void burst(FireworkTables& t, int16_t i, int16_t particles) {
    int16_t x0 = R(320);
    int16_t y0 = R(200);
    t.burst_color[i] = int16_t(R(4) * 64);
    for (int16_t j = 0; j < particles; ++j) {
        t.spark_x[i][j] = float(x0);
        t.spark_y[i][j] = float(y0);
        // Speeds are in tenths of a pixel: -2.0 to 2.0 sideways and, on the next line, -5.0 to
        // -1.0 vertically, so every spark starts upwards.
        t.spark_vx[i][j] = float((R(41) - 20) / 10.0);
        t.spark_vy[i][j] = float((R(41) - 20) / 10.0 - 3.0);
        // Gives 34 to 63, so band start plus life cannot run into the next band.
        t.spark_life[i][j] = int16_t(63 - R(30));
        t.spark_alive[i][j] = 1;
    }
}

int16_t run_fireworks(int16_t fireworks, int16_t particles) {
    FireworkTables* tables = new (std::nothrow) FireworkTables();
    if (tables == nullptr) return 1;
    FireworkTables& t = *tables;
    // Checked before any row is indexed. The tables already exist here, so this exit has to free
    // them.
    if (fireworks > MAX_FIREWORKS || particles > MAX_PARTICLES) {
        delete tables;
        return 2;
    }

    int16_t step_delay = 0;
    int16_t quit = 0;
    // One counter for every spark's update. It counts 1..32767 and starts
    // over at 1, so it is always above 0 and sparks never stop ageing.
    int16_t age_counter = 0;

// Space jumps back here. The delay survives because it is set above the label. The screen must be
// cleared because burst overwrites the positions needed to erase the old sparks.
restart:
    fill_box(0, 0, 319, 199, 0);
    for (int16_t i = 0; i < fireworks; ++i) burst(t, i, particles);

    while (quit == 0) {
        // With no fireworks there are no steps; the keys are still read so
        // that Esc ends the run.
        int16_t steps = fireworks > 0 ? fireworks : 1;
        for (int16_t i = 0; i < steps; ++i) {
            bool live_firework = i < fireworks;
            if (live_firework) {
                for (int16_t j = 0; j < particles; ++j) {
                    if (!t.spark_alive[i][j]) continue;
                    // Erases at the old position before the move changes it, so a spark that dies
                    // further down leaves no pixel behind.
                    put_pixel(int16_t(t.spark_x[i][j]), int16_t(t.spark_y[i][j]), 0);
                    t.spark_x[i][j] += t.spark_vx[i][j];
                    t.spark_y[i][j] += t.spark_vy[i][j];
                    age_counter = age_counter == 32767 ? int16_t(1) : int16_t(age_counter + 1);
                    if (age_counter > 0) t.spark_life[i][j] -= 1;
                    if (t.spark_life[i][j] <= 0) {
                        t.spark_alive[i][j] = 0;
                        continue;
                    }
                    int16_t colour = int16_t(t.burst_color[i] + t.spark_life[i][j]);
                    float x = t.spark_x[i][j], y = t.spark_y[i][j];
                    // Tested as float, since the cast would turn -0.5 into 0 and keep the spark on
                    // the edge.
                    if (x < 0 || y < 0 || x > 319 || y > 199) {
                        t.spark_alive[i][j] = 0;
                        continue;
                    }
                    t.spark_vy[i][j] = float(t.spark_vy[i][j] + GRAVITY);
                    put_pixel(int16_t(x), int16_t(y), colour);
                }
            }
            // There is one wait per firework, so 5 fireworks at a delay of 10 wait 50 ms a pass.
            wait_ms(step_delay);
            if (key_waiting()) {
                uint8_t key = read_key();
                if (key == KEY_ESC) {
                    // The fireworks left in this pass still take their step, as quit is tested
                    // only between passes.
                    quit = 1;
                } else if (key == KEY_SPACE) {
                    goto restart;
                } else if (key == 0) {
                    uint8_t scan = read_key();
                    if (scan == SCAN_UP && step_delay < 250) ++step_delay;
                    if (scan == SCAN_DOWN && step_delay > 0) --step_delay;
                }
            }
            if (live_firework) {
                bool any_alive = false;
                for (int16_t j = 0; j < particles; ++j)
                    if (t.spark_alive[i][j]) any_alive = true;
                if (!any_alive) burst(t, i, particles);
            }
        }
    }
    delete tables;
    return 0;
}

int dos_main(int argc, char* argv[]) {
    int16_t fireworks = argc > 1 ? int16_t(dos::atol(argv[1])) : int16_t(1);
    int16_t particles = argc > 2 ? int16_t(dos::atol(argv[2])) : int16_t(20);

    set_video_mode(3);
    dos::printf("Fireworks: %d / Particles: %d\n", fireworks, particles);
    wait_ms(500);

    set_video_mode(0x13);
    // Follows the mode switch because a BIOS mode set loads the default palette.
    set_fireworks_palette();
    int16_t result = run_fireworks(fireworks, particles);

    // Text mode comes back before the messages are printed, since run_fireworks reports its errors
    // with graphics mode already on.
    set_video_mode(3);
    dos::printf("Thanks for using the program!\n");
    if (result != 0) {
        dos::printf("Error #%d occurred!\n", result);
        if (result == 1)
            dos::printf(
                "Memory allocation failure.\nTry reducing number of fireworks or particles.");
        if (result == 2) dos::printf("Too many particle or firework objects specified; reduce.");
    }
    dos::printf("\n");
    return result;
}
