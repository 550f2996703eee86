// SPDX-License-Identifier: MIT
// The libretro core's cost per frame inside a frontend: retro_run through
// the test frontend (tests/libretro/frontend.h), which hands the core one
// frame's turn, takes its picture (32-bit pixels) and its sound (630 stereo
// samples) and gives the next turn, for a few programs past their start.

#include <benchmark/benchmark.h>

#include <string>

#include "tests/libretro/frontend.h"

namespace {

void BM_core_frame(benchmark::State& state, const std::string& line) {
    m13test::TestFrontend f;
    if (!f.load_line(line)) {
        state.SkipWithError("the core did not load the content");
        return;
    }
    f.run(140);  // past the start: two seconds of frames
    for (auto _ : state) {
        f.run(1);
        f.sound.clear();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_core_frame, worms, std::string("worms --clock=0"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_core_frame, fireworks_5_90, std::string("fireworks 5 90"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_core_frame, snow_300, std::string("snow 300 --clock=0"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_core_frame, puddle, std::string("puddle --clock=0"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_core_frame, glowbugs_sine,
                  std::string("glowbugs --clock=0 --audio-in=sine:440"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_core_frame, snow_help_text_mode, std::string("snow /?"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
