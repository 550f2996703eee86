// SPDX-License-Identifier: MIT
// One frame of snow at its heaviest: 2500 flakes over the comb shelf after
// the pile has had time to grow, every flake updated once and the status
// line ticked, as the frame loop does it.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "snow/snow.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

void frame(FlakeTable& f, int16_t count) {
    for (int16_t i = 0; i < count; ++i) update_flake(f, i, 0, 100);
    status_tick();
}

void BM_snow_frame_2500_pattern3(benchmark::State& state) {
    static FlakeTable flakes;
    dos::srand(1);
    set_video_mode(0x13);
    snow_palette();
    draw_pattern(3);
    place_flakes(flakes, MAX_FLAKES, 100);
    show_values = 1;
    announce_value(100);
    // About 25 s of the program's time: the shelf carries a pile and snow
    // lies on the bottom row.
    for (int n = 0; n < 400; ++n) frame(flakes, MAX_FLAKES);

    int resting = 0;
    for (int i = 0; i < SCREEN_BYTES; ++i) resting += video_memory[i] > 64 && video_memory[i] < 128;
    state.counters["resting_px"] = resting;
    for (auto _ : state) {
        frame(flakes, MAX_FLAKES);
        benchmark::ClobberMemory();
    }
    state.counters["flakes/s"] =
        benchmark::Counter(double(state.iterations()) * MAX_FLAKES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_snow_frame_2500_pattern3);

void BM_snow_draw_pattern(benchmark::State& state) {
    set_video_mode(0x13);
    int16_t p = 0;
    for (auto _ : state) {
        draw_pattern(p);
        p = int16_t(p == LAST_PATTERN ? 0 : p + 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_snow_draw_pattern);

}  // namespace
