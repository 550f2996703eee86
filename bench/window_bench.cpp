// SPDX-License-Identifier: MIT
// The window's own scaling (the surface present path): the CPU time of one
// frame drawn into a window surface, for a sparse scene (a few hundred
// stars moving on black: only their rows and columns are drawn again), a
// busy one (every pixel changes) and a palette change (every row again), at
// the default 960 x 720 and at 1280 x 1024, 1920 x 1080. Counters: output
// pixels sent to the X server per frame. What the running programs cost in
// a window, with the X server beside them: bench/window_cpu.sh.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/hosts/window/scaler.h"

namespace {

enum class Kind { Sparse, Busy, Palette };

void draw_frames(benchmark::State& state, Kind kind) {
    const int w = int(state.range(0)), h = int(state.range(1));
    pc::PictureLayout layout = pc::picture_layout(w, h, pc::PictureFit::Fit);
    std::vector<uint32_t> surface(size_t(w) * size_t(h));
    pc::PictureScaler scaler;
    scaler.configure(layout, w, h, 16, 8, 0);
    pc::Frame frame;
    for (int i = 0; i < 256; ++i) {
        frame.dac[i][0] = uint8_t(i / 4);
        frame.dac[i][1] = uint8_t(i / 2 % 64);
        frame.dac[i][2] = uint8_t(i % 64);
    }
    std::mt19937 rng(7);
    std::vector<int> stars(300);
    for (int& s : stars) s = int(rng() % pc::kVideoBytes);
    // Two frames of noise to alternate between, made before the clock runs.
    std::vector<uint8_t> noise[2];
    for (auto& n : noise) {
        n.resize(pc::kVideoBytes);
        for (auto& p : n) p = uint8_t(rng());
    }
    std::vector<pc::PictureRect> changed;
    scaler.draw(frame, surface.data(), w * 4, true, changed);
    long sent = 0, frames = 0;
    for (auto _ : state) {
        switch (kind) {
            case Kind::Sparse:
                for (int& s : stars) {
                    frame.pixels[s] = 0;
                    s = (s + 321) % pc::kVideoBytes;
                    frame.pixels[s] = uint8_t(1 + s % 255);
                }
                break;
            case Kind::Busy:
                std::memcpy(frame.pixels, noise[frames & 1].data(), pc::kVideoBytes);
                break;
            case Kind::Palette:
                frame.dac[1][0] ^= 1;
                break;
        }
        changed.clear();
        scaler.draw(frame, surface.data(), w * 4, false, changed);
        for (const pc::PictureRect& r : changed) sent += long(r.w) * r.h;
        ++frames;
        benchmark::DoNotOptimize(surface.data());
    }
    state.counters["pixels_sent"] = frames ? double(sent) / double(frames) : 0;
}

void BM_SparseStars(benchmark::State& s) {
    draw_frames(s, Kind::Sparse);
}
void BM_EveryPixel(benchmark::State& s) {
    draw_frames(s, Kind::Busy);
}
void BM_NewPalette(benchmark::State& s) {
    draw_frames(s, Kind::Palette);
}

#define SIZES Args({960, 720})->Args({1280, 1024})->Args({1920, 1080})
BENCHMARK(BM_SparseStars)->SIZES;
BENCHMARK(BM_EveryPixel)->SIZES;
BENCHMARK(BM_NewPalette)->SIZES;

}  // namespace
