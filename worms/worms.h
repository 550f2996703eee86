// SPDX-License-Identifier: MIT
#pragma once
// worms: a screen saver. Coloured worms crawl and curve over the screen
// until Esc, a mouse movement or a mouse button; the text screen the user
// started on is saved before and put back afterwards, under a title box.

#include <cstdint>

constexpr int16_t MAX_WORMS = 5;
constexpr int16_t MAX_SEGMENTS = 200;
constexpr int16_t SCENE_FRAMES = 5768;

// Everything run_worms keeps for one run. Segment 0 of a worm is its tail,
// segment worm_length - 1 its head.
struct Worms {
    float worm_x[MAX_WORMS][MAX_SEGMENTS];
    float worm_y[MAX_WORMS][MAX_SEGMENTS];
    float worm_vx[MAX_WORMS];
    float worm_vy[MAX_WORMS];
    float worm_ax[MAX_WORMS];
    float worm_ay[MAX_WORMS];

    int16_t worm_count = 4;
    int16_t worm_length = 15;
    int16_t max_speed = 1;
    int16_t turn_interval = 0;
    int16_t turn_counter = 0;
    int16_t frame_delay = 0;
    int16_t trail_color = 0;
    int16_t timer_mode = 1;
    int16_t frame_counter = 0;
    int16_t color_offset = 0;
    int16_t color_step = 1;
    int16_t color_counter = 0;
};

// The worms' start points, one point per worm.
void place_worms(Worms& w);
// A scene: the click, a cleared screen, a new turn interval and new motion.
void start_scene(Worms& w);
// One worm's step: colour drift, tail erase, body shift and redraw, head
// move, walls, turn.
void update_worm(Worms& w, int16_t i);
// The turn rule for worm i, applied when the shared turn counter runs over.
void turn_worm(Worms& w, int16_t i);

void run_worms();

void save_text_screen();
void restore_text_screen();
void show_title_box();
