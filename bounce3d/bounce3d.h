// SPDX-License-Identifier: MIT
#pragma once
// bounce3d: a particle fountain in perspective. Particles fall under gravity
// and are launched again from one point below the centre of the screen when
// they reach the floor; near ones are drawn dark, far ones bright.

#include <cstdint>

constexpr int16_t MAX_PARTICLES = 2000;

constexpr float EMIT_X = 0;
constexpr float FLOOR_Y = 60;
constexpr float EMIT_Z = 150;
constexpr float FOCAL = 255;
constexpr int16_t VIEW_X = 160, VIEW_Y = 100;
constexpr float NEAR_Z = 1, FAR_Z = 255;

// The particles, one array per field, and the settings, which survive a
// restart of the scene.
struct Fountain {
    float px[MAX_PARTICLES];
    float py[MAX_PARTICLES];
    float pz[MAX_PARTICLES];
    float vx[MAX_PARTICLES];
    float vy[MAX_PARTICLES];
    float vz[MAX_PARTICLES];

    int16_t particle_count = 40;
    int16_t launch_speed = 10;
    double spread = 2;
    float gravity = 0.6f;
    int16_t frame_delay = 0;
    bool done = false;
};

// Up to three numbers: particle count, launch speed, spread; a value out of
// its range falls back to its default.
void read_command_line(Fountain& f, int argc, char* argv[]);
void start_scene(Fountain& f);
// Screen position of a point; false when it is off the screen.
bool project(float px, float py, float pz, int16_t* x, int16_t* y);
// Gravity, motion, the depth limits and the floor for particle i.
void move_particle(Fountain& f, int16_t i);
// One key; returns 1 when it restarted the scene.
int16_t handle_key(Fountain& f, uint8_t key);
// One frame over all particles with their key polls, and the frame delay;
// returns 1 when a key restarted the scene part-way.
int16_t run_frame(Fountain& f);
