// SPDX-License-Identifier: MIT
// One frame of crosswarp's field: every cross erased, moved, reborn at the
// wandering birth point where it left the field (a cosine per axis), and
// drawn again.

#include <benchmark/benchmark.h>

#include "crosswarp/crosswarp.h"
#include "toolkit/display.h"

namespace {

void BM_crosswarp_frame(benchmark::State& state) {
    CrossState s;
    start_cross(s);
    set_video_mode(0x13);
    static Star stars[STAR_COUNT];
    scatter_stars(stars);
    // At speed 10 about ten stars are reborn each frame.
    s.vel_z = int16_t(state.range(0));
    for (auto _ : state) {
        move_stars(stars, s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * STAR_COUNT);
}
BENCHMARK(BM_crosswarp_frame)->Arg(1)->Arg(10);

}  // namespace
