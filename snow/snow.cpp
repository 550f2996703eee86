// SPDX-License-Identifier: MIT
// snow: the entry and its command line, the palette, the flake rules, the
// frame loop and the keys. Usage: snow [s [p]] | [/?]

#include "snow/snow.h"

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

int16_t snow_pixel(int16_t x, int16_t y) {
    // get_pixel reads by the linear offset: x = -1 and x = 320 reach the
    // neighbouring rows' edge pixels, rows above 0 and below 199 read 0.
    return get_pixel(x, y);
}

void snow_palette() {
    for (int16_t i = 1; i <= 63; ++i) set_dac(i, i, i, i);
    for (int16_t i = 64; i <= 127; ++i) set_dac(i, i - 64, i - 64, i - 64);
    for (int16_t i = 128; i <= 191; ++i) {
        int16_t k = int16_t(i - 128);
        set_dac(i, k / 3, k / 2, k);
    }
    for (int16_t i = 192; i <= 255; ++i) {
        int16_t m = int16_t(255 - i);
        set_dac(i, (63 + m / 3) % 64, (63 + m / 2) % 64, (63 + m) % 64);
    }
    set_dac(STATUS_COLOUR, 32, 32, 32);
}

// ------------------------------------------------------------ flakes

void place_flakes(FlakeTable& f, int16_t count, int16_t chill) {
    for (int16_t i = 0; i < count; ++i) {
        do {
            f.x[i] = R(319);
            f.y[i] = R(199);
        } while (snow_pixel(f.x[i], f.y[i]) > SOLID_ABOVE);
        f.life[i] = int16_t(R(5) + chill);
        f.sway_index[i] = R(6);
        f.sway_timer[i] = R(4);
        f.step_timer[i] = 0;
        f.sway[i] = 0;
        f.shade[i] = int16_t(63 - R(4));
        f.loose[i] = 0;
    }
}

void respawn(FlakeTable& f, int16_t i, int16_t chill) {
    f.y[i] = 0;
    f.x[i] = R(319);
    f.life[i] = int16_t(R(5) + chill);
    f.sway_index[i] = R(6);
    f.sway_timer[i] = R(4);
    f.step_timer[i] = 0;
    f.sway[i] = 0;
    f.shade[i] = int16_t(63 - R(6));
    f.loose[i] = 0;
}

static void falling_step(FlakeTable& f, int16_t i, int16_t wind) {
    int16_t x0 = f.x[i], y0 = f.y[i];
    int16_t x = x0, y = int16_t(y0 + 1);

    if (++f.sway_timer[i] > 4) {
        f.sway_timer[i] = 0;
        f.sway[i] = SWAY_TABLE[f.sway_index[i]];
        if (++f.sway_index[i] > 6) f.sway_index[i] = 0;
    }
    // One sideways pixel every second frame until the sway is used up.
    if (++f.step_timer[i] > 1) {
        f.step_timer[i] = 0;
        if (f.sway[i] < 0) {
            --x;
            ++f.sway[i];
        }
        if (f.sway[i] > 0) {
            ++x;
            --f.sway[i];
        }
    }
    x = int16_t(x + wind);
    if (x > 319) x = 0;
    if (x < 0) x = 319;

    // Blocked by something solid: stay put this frame.
    if (snow_pixel(x, y) > SOLID_ABOVE) {
        x = x0;
        y = y0;
    }
    f.x[i] = x;
    f.y[i] = y;
    put_pixel(x, y, f.shade[i] & 0xFF);
}

static void resting_step(FlakeTable& f, int16_t i, int16_t chill) {
    int16_t x = f.x[i], y = f.y[i];
    int16_t moved = 0;

    // Each slide starts where the previous one left the flake.
    if (snow_pixel(int16_t(x + 1), int16_t(y + 1)) == 0 && y < 199 && x < 319) {
        ++x;
        ++y;
        moved = 1;
    }
    if (snow_pixel(x, int16_t(y + 1)) == 0 && y < 199) {
        ++y;
        moved = 1;
    }
    // No test of x: at column 0 the pixel tested is the row's left
    // neighbour by the linear reading, column 319 of the row above.
    if (snow_pixel(int16_t(x - 1), int16_t(y + 1)) == 0 && y < 199) {
        --x;
        ++y;
        moved = 1;
    }
    if (x < 0) {
        x = 319;
        moved = 0;
    }
    if (moved == 1) {
        f.life[i] = int16_t(f.life[i] + 2);
        f.shade[i] = int16_t(f.shade[i] - 1);
    }
    f.x[i] = x;
    f.y[i] = y;
    put_pixel(x, y, (f.shade[i] + REST_OFFSET) & 0xFF);

    // Fully supported when all three pixels below are support (64 counts).
    f.loose[i] = 1;
    if (snow_pixel(x, int16_t(y + 1)) >= SOLID_ABOVE &&
        snow_pixel(int16_t(x + 1), int16_t(y + 1)) >= SOLID_ABOVE &&
        snow_pixel(int16_t(x - 1), int16_t(y + 1)) >= SOLID_ABOVE)
        f.loose[i] = 0;
    if (y == 199) f.loose[i] = 0;

    f.life[i] = int16_t(f.life[i] - 1);
    if (f.life[i] < 0 && f.loose[i] == 0) put_pixel(x, y, 0);  // melted

    // Melted, or touched from above or the side: the record starts a new
    // flake; an unmelted pixel stays behind as frozen snow.
    if (f.loose[i] == 0 &&
        (f.life[i] < 0 || snow_pixel(x, int16_t(y - 1)) != 0 ||
         snow_pixel(int16_t(x + 1), y) != 0 || snow_pixel(int16_t(x - 1), y) != 0))
        respawn(f, i, chill);
}

void update_flake(FlakeTable& f, int16_t i, int16_t wind, int16_t chill) {
    put_pixel(f.x[i], f.y[i], 0);
    if (f.y[i] < 199 && snow_pixel(f.x[i], int16_t(f.y[i] + 1)) <= SOLID_ABOVE)
        falling_step(f, i, wind);
    else
        resting_step(f, i, chill);
}

// ------------------------------------------------------------ the run

void run_snowfall(int16_t count, int16_t pattern) {
    FlakeTable f;  // 45,000 bytes, held for the whole run

    int16_t wind = 0;
    int16_t chill = 100;
    int16_t frame_delay = 20;
    int16_t random_winds = -1;
    int16_t quit_requested = 0;
    show_values = -1;
    status_value = 0;
    status_countdown = 0;

restart:
    draw_pattern(pattern);
    place_flakes(f, count, chill);

    while (quit_requested == 0) {
        for (int16_t i = 0; i < count; ++i) update_flake(f, i, wind, chill);
        status_tick();

        if (random_winds == 1) {
            if (R(600) == 2 && wind < 2) ++wind;
            if (R(600) == 2 && wind > -2) --wind;
        }

        if (key_waiting()) {
            uint8_t key = read_key();
            switch (key) {
                case 0: {
                    uint8_t scan = read_key();
                    if (scan == SCAN_RIGHT) {
                        if (++wind > 2) wind = 2;
                        announce_value(wind);
                    } else if (scan == SCAN_LEFT) {
                        if (--wind < -2) wind = -2;
                        announce_value(wind);
                    }
                    break;
                }
                case '+':
                    if (++frame_delay > 100) frame_delay = 100;
                    announce_value(frame_delay);
                    break;
                case '-':
                    if (--frame_delay < 0) frame_delay = 0;
                    announce_value(frame_delay);
                    break;
                case '[':
                    chill = int16_t(chill + 3);
                    if (chill > 999) chill = 999;
                    announce_value(chill);
                    break;
                case ']':
                    chill = int16_t(chill - 3);
                    if (chill < -3) chill = -3;
                    announce_value(chill);
                    break;
                case 'X':
                case 'x':
                    if (++pattern > LAST_PATTERN) pattern = LAST_PATTERN;
                    announce_value(pattern);
                    goto restart;
                case 'Z':
                case 'z':
                    if (--pattern < 0) pattern = 0;
                    announce_value(pattern);
                    goto restart;
                case 'W':
                case 'w':
                    random_winds = int16_t(-random_winds);
                    announce_value(random_winds);
                    break;
                case 'S':
                case 's':
                    show_values = int16_t(-show_values);
                    clear_status_field();
                    announce_value(show_values);
                    break;
                case KEY_SPACE:
                    goto restart;
                case KEY_ESC:
                    quit_requested = 1;
                    break;
                default:
                    break;
            }
        }
        wait_ms(frame_delay);
    }
}

// ------------------------------------------------------------ entry

// Waits for one key in text mode; an extended key's second byte is read too
// so it is not left over for the next wait.
static void wait_for_key() {
    if (read_key() == 0) read_key();
}

int dos_main(int argc, char* argv[]) {
    dos::srand(uint32_t(dos::time(nullptr)));
    int16_t count = 0;
    int16_t pattern = 1;

    if (argc > 1) {
        if (argv[1][0] == '/' && argv[1][1] == '?') {
            print_snow_help();
            dos::printf("Have a happy holiday season!\n");
            return 0;
        }
        count = int16_t(dos::atoi(argv[1]));
        if (argc > 2) pattern = int16_t(dos::atoi(argv[2]));
    }

    dos::printf("Snw%d Ptn%d", count, pattern);
    if (count > MAX_FLAKES) {
        dos::printf("Too many snowflakes requested! Reducing to 2500.\n");
        wait_for_key();
        count = MAX_FLAKES;
    }
    if (pattern > LAST_PATTERN) {
        dos::printf("Only %d patterns available! Reducing to %d.\n", LAST_PATTERN, LAST_PATTERN);
        wait_for_key();
        pattern = LAST_PATTERN;
    }
    if (count <= 0) count = DEFAULT_FLAKES;
    if (pattern < 0) pattern = 0;

    set_video_mode(0x13);
    snow_palette();
    run_snowfall(count, pattern);
    set_video_mode(3);

    dos::printf("SNOW /? for help\n\n");
    dos::printf("Have a happy holiday season!\n");
    return 0;
}
