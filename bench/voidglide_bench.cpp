// SPDX-License-Identifier: MIT
// One frame of voidglide's star field: the script timer, then every star
// erased, moved, respawned where it left the field, and drawn again.

#include <benchmark/benchmark.h>

#include "toolkit/display.h"
#include "voidglide/voidglide.h"

namespace {

void BM_voidglide_frame(benchmark::State& state) {
    set_video_mode(0x13);
    set_palette_mode(0);
    static Star stars[STAR_COUNT];
    scatter_stars(stars);
    FlightState view;
    start_flight(view);
    // Flying forward and drifting, so that stars leave the field on all sides.
    view.vel_z = int16_t(state.range(0));
    view.vel_x = 2;
    view.vel_y = 1;
    for (auto _ : state) {
        script_tick(view);
        move_stars(stars, view);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * STAR_COUNT);
}
BENCHMARK(BM_voidglide_frame)->Arg(1)->Arg(10);

}  // namespace
