// SPDX-License-Identifier: MIT
// One worms frame: each of the four worms erased at its tail, shifted,
// redrawn and moved, with the walls and the shared turn counter.

#include <benchmark/benchmark.h>

#include "toolkit/display.h"
#include "worms/worms.h"

namespace {

void BM_worms_frame(benchmark::State& state) {
    static Worms w;
    w = Worms{};
    w.worm_count = int16_t(state.range(0));
    w.worm_length = int16_t(state.range(1));
    set_video_mode(0x13);
    place_worms(w);
    start_scene(w);
    for (auto _ : state) {
        for (int16_t i = 0; i < w.worm_count; ++i) update_worm(w, i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_worms_frame)->Args({4, 15})->Args({5, 200})->Unit(benchmark::kNanosecond);

}  // namespace
