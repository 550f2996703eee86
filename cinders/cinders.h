// SPDX-License-Identifier: MIT
#pragma once
// cinders: the sound card's input drawn as a rising, burning trace that
// sweeps up and down faster the louder the sound.

#include <cstdint>

#include "glowbugs/palette_walk.h"
#include "toolkit/sized_font.h"

// The whole state of one run.
struct CindersRun {
    int16_t sensitivity = 10;
    int16_t flame_offset = 0;
    int16_t flame_step = 0;
    int16_t flame_dir = 1;
    int16_t quiet_frames = 0;  // counts silent samples, 317 to a frame
    FadePhases fade;
    bool done = false;
    SizedFont font;
    char text[26];
};

// Reads the command line into run.sensitivity (1..15, default 10). Returns
// false when the usage text was asked for.
bool cinders_read_command_line(int argc, char* argv[], CindersRun& run);

// The graphics start: sound card, mode 0x13, the palette and the sensitivity
// greeting. The font must be loaded.
void cinders_start(CindersRun& run);

// One frame: move the trace, sample and draw it, speed, idle message, keys,
// fade.
void cinders_frame(CindersRun& run);
