// The terminal picture: the encoding time of one frame and the bytes it
// writes, for a busy scene (a pool of liquid shaded by depth, thousands of
// pixels changing each frame) and a sparse one (a few hundred stars moving on
// black), at a classic 80 x 24 terminal and a large 200 x 60 one, truecolor
// and 256 colours. Counters: bytes per frame.
//
//   build/h-term/bin/bench_term

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/term_backend.h"

namespace {

struct Scene {
    std::vector<uint8_t> vram = std::vector<uint8_t>(pc::kVideoBytes, 0);
    uint8_t dac[256][3] = {};
    std::mt19937 rng{1};
    bool busy = false;
    std::vector<int> stars;  // offsets of the sparse scene's stars

    explicit Scene(bool busy_scene) : busy(busy_scene) {
        for (int i = 0; i < 256; ++i) {
            dac[i][0] = uint8_t(i / 8);
            dac[i][1] = uint8_t(i / 5 % 64);
            dac[i][2] = uint8_t(i / 4 % 64);
        }
        if (busy) {
            // The lower 60 % filled with sixteen shades.
            for (int y = 80; y < 200; ++y)
                for (int x = 0; x < 320; ++x) vram[size_t(y * 320 + x)] = uint8_t(32 + rng() % 16);
        } else {
            for (int i = 0; i < 300; ++i) stars.push_back(int(rng() % pc::kVideoBytes));
        }
    }

    void step() {
        if (busy) {
            // Molecules trading places and changing shade.
            for (int k = 0; k < 4000; ++k) {
                size_t a = 80 * 320 + rng() % (120 * 320);
                vram[a] = uint8_t(32 + rng() % 16);
            }
        } else {
            for (int& s : stars) {
                vram[size_t(s)] = 0;
                s = (s + 321) % pc::kVideoBytes;
                vram[size_t(s)] = uint8_t(200 + (s & 31));
            }
        }
    }
};

void encode_frames(benchmark::State& state, bool busy, bool truecolor) {
    int cols = int(state.range(0)), rows = int(state.range(1));
    Scene scene(busy);
    pc::TermPicture pic;
    pic.resize(cols, rows);
    std::string out;
    pic.encode(scene.vram.data(), scene.dac, truecolor, out);
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.step();
        out.clear();
        state.ResumeTiming();
        pic.encode(scene.vram.data(), scene.dac, truecolor, out);
        bytes += double(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes / double(state.iterations()));
}

void BM_term_busy_truecolor(benchmark::State& s) {
    encode_frames(s, true, true);
}
void BM_term_busy_256(benchmark::State& s) {
    encode_frames(s, true, false);
}
void BM_term_sparse_truecolor(benchmark::State& s) {
    encode_frames(s, false, true);
}
void BM_term_sparse_256(benchmark::State& s) {
    encode_frames(s, false, false);
}

// A frame drawn whole (the first one, and after every resize).
void BM_term_full_redraw_busy(benchmark::State& state) {
    Scene scene(true);
    pc::TermPicture pic;
    pic.resize(int(state.range(0)), int(state.range(1)));
    std::string out;
    double bytes = 0;
    for (auto _ : state) {
        pic.invalidate();
        out.clear();
        pic.encode(scene.vram.data(), scene.dac, true, out);
        bytes += double(out.size());
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes / double(state.iterations()));
}

#define TERM_SIZES Args({80, 24})->Args({200, 60})
BENCHMARK(BM_term_busy_truecolor)->TERM_SIZES;
BENCHMARK(BM_term_busy_256)->TERM_SIZES;
BENCHMARK(BM_term_sparse_truecolor)->TERM_SIZES;
BENCHMARK(BM_term_sparse_256)->TERM_SIZES;
BENCHMARK(BM_term_full_redraw_busy)->TERM_SIZES;

}  // namespace
