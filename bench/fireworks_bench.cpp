// SPDX-License-Identifier: MIT
// One fireworks pass at the largest counts: a restart (screen cleared, five
// bursts of 90 sparks) and one step of every firework.

#include <benchmark/benchmark.h>

#include "fireworks/fireworks.h"
#include "platform/devices/keyboard.h"
#include "toolkit/display.h"

namespace {

void BM_fireworks_pass_5x90(benchmark::State& state) {
    set_video_mode(0x13);
    set_fireworks_palette();
    for (auto _ : state) {
        pc::key_push(0x011B);  // Esc, read after the first step: the pass is finished
        benchmark::DoNotOptimize(run_fireworks(5, 90));
    }
}
BENCHMARK(BM_fireworks_pass_5x90);

}  // namespace
