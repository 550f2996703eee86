// SPDX-License-Identifier: MIT
#pragma once
// glowbugs: a swarm of fireflies steered by the sound card's input, leaving
// trails that rise and fade.

#include <cstdint>

#include "glowbugs/palette_walk.h"
#include "toolkit/sized_font.h"

constexpr int16_t RING_SIZE = 30;

// The whole state of one run.
struct GlowbugsRun {
    int16_t sensitivity = 2;
    int16_t sample_ring[RING_SIZE];
    int16_t ring_pos = RING_SIZE - 1;  // so the first sample lands in slot 0
    int16_t swarm_x = 159;
    int16_t swarm_y = 100;
    int16_t quiet_frames = 0;
    FadePhases fade;
    bool done = false;
    SizedFont font;
    char text[26];
};

// Reads the command line into run.sensitivity (1..15, default 2). Returns
// false when the usage text was asked for.
bool glowbugs_read_command_line(int argc, char* argv[], GlowbugsRun& run);

// The graphics start: sample ring, sound card, mode 0x13, the palette and the
// sensitivity greeting. The font must be loaded.
void glowbugs_start(GlowbugsRun& run);

// One frame: sample, move, count silence, swarm, idle message, keys, fade.
void glowbugs_frame(GlowbugsRun& run);
