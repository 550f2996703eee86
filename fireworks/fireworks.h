// SPDX-License-Identifier: MIT
#pragma once
// fireworks' routines, for the program's entry and for benchmarks.
#include <cstdint>

void set_fireworks_palette();
// Runs the animation until Esc; 0 after Esc, 1 when the particle tables
// cannot be obtained, 2 for more than 5 fireworks or 90 particles.
int16_t run_fireworks(int16_t fireworks, int16_t particles);
