// SPDX-License-Identifier: MIT
// sandfall: grey grains fall, bounce and slide, and pile up where they come
// to rest. No command line; Up and Down change the delay after each frame.

#include "sandfall/sandfall.h"

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

namespace {

constexpr float FRICTION = 1.1f;
constexpr double GRAVITY = 0.6;
constexpr double FLOOR_BOUNCE = -0.5;
constexpr float SIDE_WALL = -1.0f;
constexpr float RIGHT_EDGE = 319.0f;
constexpr float BOTTOM_EDGE = 199.0f;

// A grain's place is its coordinates truncated toward zero.
int16_t pixel_at(float x, float y) {
    return get_pixel(int16_t(int32_t(x)), int16_t(int32_t(y)));
}
bool taken(float x, float y) {
    return pixel_at(x, y) != 0;
}

void advance_color(Sandfall& s) {
    s.next_color += 1;
    if (s.next_color > LAST_GRAIN_COLOR) s.next_color = FIRST_GRAIN_COLOR;
}

void beep(int32_t hz) {
    tone_on(hz);
    wait_ms(1);
    tone_off();
}

}  // namespace

void set_grey_palette() {
    for (int16_t i = 0; i <= 63; ++i) set_dac(i, i, i, i);
}

void start_grains(Sandfall& s) {
    for (int16_t i = 0; i < GRAIN_COUNT; ++i) {
        s.grain_settled[i] = 0;
        advance_color(s);
        s.grain_vx[i] = float(R(11) - 6);
        s.grain_vy[i] = float(R(4));
        s.grain_x[i] = float(3 * s.next_color);
        s.grain_y[i] = 0;
        s.grain_color[i] = s.next_color;
    }
}

void update_grain(Sandfall& s, int16_t i) {
    float x = s.grain_x[i], y = s.grain_y[i];
    float vx = s.grain_vx[i], vy = s.grain_vy[i];

    put_pixel(int16_t(int32_t(x)), int16_t(int32_t(y)), 0);

    // Lying on something slows the sideways motion.
    if (y == BOTTOM_EDGE || taken(x, y + 1)) vx = vx / FRICTION;
    vy = float(vy + GRAVITY);
    x += vx;
    y += vy;

    if (x <= 0) {
        vx = vx * SIDE_WALL;
        x = 0;
    }
    if (y <= 0) {
        vy = float(vy * FLOOR_BOUNCE);
        y = 0;
    }
    if (x >= RIGHT_EDGE) {
        vx = vx * SIDE_WALL;
        x = RIGHT_EDGE;
    }
    if (y >= BOTTOM_EDGE) {
        vy = float(vy * FLOOR_BOUNCE);
        y = BOTTOM_EDGE;
    }

    // Bounce off a neighbour beside it. The second test sees the speed the
    // first may have turned round.
    if (vx < 1.0f && taken(x - 1, y)) vx = float(vx * FLOOR_BOUNCE);
    if (vx > 1.0f && taken(x + 1, y)) vx = float(vx * FLOOR_BOUNCE);

    // A grain that sank into the pile climbs to the first free pixel above.
    // Row -1 and everything above the frame read as free, so this ends.
    bool lifted = false;
    while (taken(x, y)) {
        y -= 1;
        lifted = true;
    }
    if (lifted || taken(x, y + 1)) vy = float(vy * FLOOR_BOUNCE);

    s.grain_settled[i] = 0;
    bool lying = taken(x, y + 1) || y == BOTTOM_EDGE;
    if (lying && int32_t(vx) == 0 && int32_t(vy) == 0) {
        if (taken(x - 1, y + 1) || taken(x - 1, y) || taken(x + 1, y + 1) || taken(x + 1, y) ||
            y == BOTTOM_EDGE || x == 0.0f || x == RIGHT_EDGE) {
            s.grain_settled[i] = 1;
        } else {
            // Balanced on a single pixel with room on both sides: slip down
            // to the right, then, from there, down to the left if it can.
            if (!taken(x + 1, y + 1) && !taken(x + 1, y)) {
                x += 1;
                y += 1;
            }
            if (!taken(x - 1, y + 1) && !taken(x - 1, y)) {
                x -= 1;
                y += 1;
            }
        }
    }

    put_pixel(int16_t(int32_t(x)), int16_t(int32_t(y)), s.grain_color[i]);

    if (s.grain_settled[i] == 1) {
        // The pixel just drawn stays in the pile; a new grain takes the slot.
        s.grain_settled[i] = 0;
        advance_color(s);
        s.grain_vx[i] = float(R(11) - 6);
        s.grain_vy[i] = float(R(4));
        s.grain_x[i] = float(R(319));
        s.grain_y[i] = 0;
        s.grain_color[i] = s.next_color;
        return;
    }
    s.grain_x[i] = x;
    s.grain_y[i] = y;
    s.grain_vx[i] = vx;
    s.grain_vy[i] = vy;
}

int16_t handle_sandfall_keys(Sandfall& s) {
    while (key_waiting()) {
        uint8_t key = read_key();
        if (key == KEY_ESC) return 1;
        if (key != 0) continue;
        uint8_t scan = read_key();
        if (scan == SCAN_UP) {
            if (s.frame_delay >= MAX_FRAME_DELAY) {
                s.frame_delay = MAX_FRAME_DELAY;
                beep(1000);
            } else {
                s.frame_delay += 1;
            }
        } else if (scan == SCAN_DOWN) {
            if (s.frame_delay <= 0) {
                s.frame_delay = 0;
                beep(100);
            } else {
                s.frame_delay -= 1;
            }
        }
    }
    return 0;
}

int dos_main(int, char*[]) {
    Sandfall s;
    set_video_mode(0x13);
    set_grey_palette();
    start_grains(s);
    for (;;) {
        for (int16_t i = 0; i < GRAIN_COUNT; ++i) {
            update_grain(s, i);
            if (handle_sandfall_keys(s)) {
                set_video_mode(3);
                return 0;
            }
        }
        wait_ms(s.frame_delay);
    }
}
