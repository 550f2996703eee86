// SPDX-License-Identifier: MIT
// The toolkit's pixel access beside a raw array store and load, and the
// presentation path (palette indices to 32-bit pixels for one frame; the
// frame-rate line drawn over a copy of it).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/output/image_out.h"
#include "platform/output/overlay.h"
#include "toolkit/display.h"

namespace {

void BM_raw_store(benchmark::State& state) {
    static uint8_t frame[64000];
    benchmark::DoNotOptimize(frame);
    int16_t x = 0, y = 0;
    for (auto _ : state) {
        frame[int32_t(y) * 320 + x] = uint8_t(x);
        benchmark::ClobberMemory();
        if (++x == 320) x = 0, y = int16_t(y == 199 ? 0 : y + 1);
    }
}
BENCHMARK(BM_raw_store);

void BM_put_pixel(benchmark::State& state) {
    set_video_mode(0x13);
    int16_t x = 0, y = 0;
    for (auto _ : state) {
        put_pixel(x, y, x);
        benchmark::ClobberMemory();
        if (++x == 320) x = 0, y = int16_t(y == 199 ? 0 : y + 1);
    }
}
BENCHMARK(BM_put_pixel);

void BM_raw_load(benchmark::State& state) {
    static uint8_t frame[64000];
    int16_t x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame[int32_t(y) * 320 + x]);
        if (++x == 320) x = 0, y = int16_t(y == 199 ? 0 : y + 1);
    }
}
BENCHMARK(BM_raw_load);

void BM_get_pixel(benchmark::State& state) {
    set_video_mode(0x13);
    int16_t x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(get_pixel(x, y));
        if (++x == 320) x = 0, y = int16_t(y == 199 ? 0 : y + 1);
    }
}
BENCHMARK(BM_get_pixel);

void BM_present_frame_to_argb(benchmark::State& state) {
    set_video_mode(0x13);
    for (int i = 0; i < 64000; ++i) video_memory[i] = uint8_t(i * 7);
    std::vector<uint32_t> out(64000);
    uint8_t dac[256][3];
    for (int i = 0; i < 256; ++i) get_dac(i, &dac[i][0], &dac[i][1], &dac[i][2]);
    for (auto _ : state) {
        pc::frame_to_argb32(video_memory, dac, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_present_frame_to_argb);

// What the machine does for each new picture while the frame-rate line is
// on: the picture copied and the line drawn over the copy.
void BM_frame_rate_line(benchmark::State& state) {
    pc::Frame frame, shown;
    for (int i = 0; i < 64000; ++i) frame.pixels[i] = uint8_t(i * 7);
    for (int i = 0; i < 256; ++i)
        frame.dac[i][0] = frame.dac[i][1] = frame.dac[i][2] = uint8_t(i / 5);
    for (auto _ : state) {
        shown = frame;
        pc::draw_corner_lines(shown, "FPS:  35.0\nLoad: 12.5%");
        benchmark::DoNotOptimize(shown.pixels);
    }
}
BENCHMARK(BM_frame_rate_line);

}  // namespace
