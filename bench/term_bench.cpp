// SPDX-License-Identifier: MIT
// The terminal picture in half blocks: the encoding time of one frame and the bytes it
// writes, for a busy scene (a pool of liquid shaded by depth, thousands of
// pixels changing each frame) and a sparse one (a few hundred stars moving on
// black), at a classic 80 x 24 terminal and a large 200 x 60 one, truecolor
// and 256 colours; and the same for frames of the real puddle and voidglide.
// Counters: bytes per frame.
//
//   build/release/bin/bench_term

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/hosts/term/picture_encoder.h"
#include "platform/pc.h"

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
    auto pic = pc::make_picture_encoder(pc::PictureKind::Halfblocks, truecolor);
    pic->resize(pc::TermGeometry{cols, rows, 0, 0});
    std::string out;
    pic->encode(scene.vram.data(), scene.dac, out);
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.step();
        out.clear();
        state.ResumeTiming();
        pic->encode(scene.vram.data(), scene.dac, out);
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
    auto pic = pc::make_picture_encoder(pc::PictureKind::Halfblocks, true);
    pic->resize(pc::TermGeometry{int(state.range(0)), int(state.range(1)), 0, 0});
    std::string out;
    double bytes = 0;
    for (auto _ : state) {
        pic->invalidate();
        out.clear();
        pic->encode(scene.vram.data(), scene.dac, out);
        bytes += double(out.size());
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes / double(state.iterations()));
}

// Frames of the real programs: puddle (busy) and voidglide (sparse), run
// headless beside this benchmark with a snapshot at every refresh of one
// second of their animation (puddle while its rain falls), then encoded in
// turn.
struct RecordedScene {
    std::vector<std::vector<uint8_t>> frames;
    uint8_t dac[256][3] = {};
};

const RecordedScene* recorded(const std::string& program, int start_ms) {
    static std::map<std::string, RecordedScene> cache;
    auto found = cache.find(program);
    if (found != cache.end()) return found->second.frames.empty() ? nullptr : &found->second;
    RecordedScene& scene = cache[program];
    std::error_code ec;
    std::string bin = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    std::string dir =
        (std::filesystem::temp_directory_path() / ("mode13-term-bench-" + program)).string();
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::string snaps;
    for (int i = 0; i < 70; ++i)
        snaps += (i ? ",t" : "t") + std::to_string(start_ms + i * 1000 / 70);
    std::string cmd = bin + "/" + program + " --headless --out=" + dir + " --snap=" + snaps +
                      " --input='t" + std::to_string(start_ms + 1100) + " key Esc' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return nullptr;
    for (int i = 0; i < 70; ++i) {
        std::ifstream in(dir + "/snap-t" + std::to_string(start_ms + i * 1000 / 70) + ".vga",
                         std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        if (data.size() != size_t(pc::kVideoBytes) + 768) return nullptr;
        scene.frames.emplace_back(data.begin(), data.begin() + pc::kVideoBytes);
        std::memcpy(scene.dac, data.data() + pc::kVideoBytes, 768);
    }
    std::filesystem::remove_all(dir, ec);
    return &scene;
}

void encode_program(benchmark::State& state, const std::string& program, int start_ms,
                    bool truecolor) {
    const RecordedScene* scene = recorded(program, start_ms);
    if (!scene) {
        state.SkipWithError(("cannot run " + program + " beside the benchmark").c_str());
        return;
    }
    auto pic = pc::make_picture_encoder(pc::PictureKind::Halfblocks, truecolor);
    pic->resize(pc::TermGeometry{int(state.range(0)), int(state.range(1)), 0, 0});
    std::string out;
    pic->encode(scene->frames[0].data(), scene->dac, out);
    size_t next = 1;
    double bytes = 0;
    for (auto _ : state) {
        out.clear();
        pic->encode(scene->frames[next].data(), scene->dac, out);
        bytes += double(out.size());
        benchmark::DoNotOptimize(out.data());
        // Start the loop over from a full redraw, so every frame is a change.
        if (++next == scene->frames.size()) {
            next = 1;
            state.PauseTiming();
            pic->invalidate();
            out.clear();
            pic->encode(scene->frames[0].data(), scene->dac, out);
            state.ResumeTiming();
        }
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes / double(state.iterations()));
}

void BM_term_puddle_truecolor(benchmark::State& s) {
    encode_program(s, "puddle", 500, true);
}
void BM_term_puddle_256(benchmark::State& s) {
    encode_program(s, "puddle", 500, false);
}
void BM_term_voidglide_truecolor(benchmark::State& s) {
    encode_program(s, "voidglide", 3000, true);
}
void BM_term_voidglide_256(benchmark::State& s) {
    encode_program(s, "voidglide", 3000, false);
}

#define TERM_SIZES Args({80, 24})->Args({200, 60})
BENCHMARK(BM_term_puddle_truecolor)->TERM_SIZES;
BENCHMARK(BM_term_puddle_256)->TERM_SIZES;
BENCHMARK(BM_term_voidglide_truecolor)->TERM_SIZES;
BENCHMARK(BM_term_voidglide_256)->TERM_SIZES;
BENCHMARK(BM_term_busy_truecolor)->TERM_SIZES;
BENCHMARK(BM_term_busy_256)->TERM_SIZES;
BENCHMARK(BM_term_sparse_truecolor)->TERM_SIZES;
BENCHMARK(BM_term_sparse_256)->TERM_SIZES;
BENCHMARK(BM_term_full_redraw_busy)->TERM_SIZES;

}  // namespace
