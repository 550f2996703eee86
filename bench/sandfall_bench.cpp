// SPDX-License-Identifier: MIT
// One frame of sandfall over a tall pile: the ten grains' updates with the
// key poll after each and the (zero) delay. The pile is a mound reaching row
// 20 in the middle, so grains land on slopes, slide and climb out of it.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/machine/machine.h"
#include "sandfall/sandfall.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

void BM_sandfall_frame_tall_pile(benchmark::State& state) {
    pc::machine().profile = &pc::profile_for("sandfall");
    set_video_mode(0x13);
    set_grey_palette();
    for (int16_t x = 0; x < SCREEN_W; ++x) {
        int16_t top = int16_t(20 + std::abs(x - 160));
        for (int16_t y = top; y < SCREEN_H; ++y) put_pixel(x, y, 23 + (x + y) % 41);
    }
    Sandfall s;
    start_grains(s);

    double start = pc::now_ns();
    for (auto _ : state) {
        for (int16_t i = 0; i < GRAIN_COUNT; ++i) {
            update_grain(s, i);
            handle_sandfall_keys(s);
        }
        wait_ms(s.frame_delay);
        benchmark::ClobberMemory();
    }
    state.counters["virtual_ms"] = (pc::now_ns() - start) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_sandfall_frame_tall_pile)->Unit(benchmark::kMicrosecond);

}  // namespace
