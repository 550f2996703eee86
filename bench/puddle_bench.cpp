// SPDX-License-Identifier: MIT
// One frame of puddle at its full 6,000 molecules once the pool has settled:
// every molecule's step, the keyboard poll and the (zero) delay. The counter
// virtual_ms is what the frame costs on the modelled PC.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/machine/machine.h"
#include "puddle/puddle.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

void BM_puddle_frame_settled_6000(benchmark::State& state) {
    pc::machine().profile = &pc::profile_for("puddle");
    set_video_mode(0x13);
    auto liquid = std::make_unique<Liquid>();
    liquid->count = MAX_MOLECULES;
    dos::srand(1);
    liquid_palette(liquid->red_factor, liquid->green_factor, liquid->blue_factor);
    scatter_molecules(*liquid);
    for (int i = 0; i < 400; ++i) liquid_frame(*liquid);

    double start = pc::now_ns();
    for (auto _ : state) {
        liquid_frame(*liquid);
        benchmark::ClobberMemory();
    }
    double frames = double(state.iterations());
    state.counters["virtual_ms"] = (pc::now_ns() - start) / 1e6 / frames;
}
BENCHMARK(BM_puddle_frame_settled_6000)->Unit(benchmark::kMicrosecond);

}  // namespace
