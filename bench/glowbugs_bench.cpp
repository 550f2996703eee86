// SPDX-License-Identifier: MIT
// glowbugs frames: the fade pass alone over a screen full of trails, and a
// whole frame (sample, swarm, keys, fade) with a loud input moving the swarm.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "glowbugs/glowbugs.h"
#include "glowbugs/palette_walk.h"
#include "tests/support/sound_input.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/services.h"

namespace {

void fill_with_trails() {
    for (int32_t i = 0; i < SCREEN_BYTES; ++i) video_memory[i] = uint8_t(dos::rand() % 65);
}

void BM_glowbugs_fade_pass(benchmark::State& state) {
    set_video_mode(0x13);
    walk_palette(0, 0, 41);
    fill_with_trails();
    FadePhases phases;
    for (auto _ : state) {
        fade_pass(phases, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_glowbugs_fade_pass);

void BM_glowbugs_frame(benchmark::State& state) {
    m13test::hear("sine:440:100");
    static GlowbugsRun run;
    for (int16_t i = 0; i < RING_SIZE; ++i) run.sample_ring[i] = SAMPLE_SILENCE;
    dsp_reset();
    dsp_speaker_on();
    set_video_mode(0x13);
    walk_palette(0, 0, 41);
    fill_with_trails();
    for (auto _ : state) {
        glowbugs_frame(run);
        // No idle message: the font is not loaded here.
        run.quiet_frames = 0;
    }
}
BENCHMARK(BM_glowbugs_frame);

}  // namespace
