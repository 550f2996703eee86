// SPDX-License-Identifier: MIT
// One cinders frame with a sine at the input: 317 conversions drawn as the
// trace, the bounce, the keys and the fade pass.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "cinders/cinders.h"
#include "glowbugs/palette_walk.h"
#include "tests/support/sound_input.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"

namespace {

void BM_cinders_frame_sine(benchmark::State& state) {
    m13test::hear("sine:440:40");
    static CindersRun run;
    dsp_reset();
    dsp_speaker_on();
    set_video_mode(0x13);
    walk_palette(0, 0, 0);
    for (auto _ : state) {
        cinders_frame(run);
        // No idle message: the font is not loaded here.
        run.quiet_frames = 0;
    }
}
BENCHMARK(BM_cinders_frame_sine);

}  // namespace
