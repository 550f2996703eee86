// SPDX-License-Identifier: MIT
// One bounce3d frame: every particle erased, moved, projected twice and
// drawn, with its key poll, on a fountain that is already running.

#include <benchmark/benchmark.h>

#include "bounce3d/bounce3d.h"
#include "toolkit/display.h"

namespace {

void BM_bounce3d_frame(benchmark::State& state) {
    static Fountain f;
    f = Fountain{};
    f.particle_count = int16_t(state.range(0));
    set_video_mode(0x13);
    start_scene(f);
    for (int i = 0; i < 100; ++i) run_frame(f);  // the fountain in full flow
    for (auto _ : state) {
        run_frame(f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.particle_count);
}
BENCHMARK(BM_bounce3d_frame)->Arg(40)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
