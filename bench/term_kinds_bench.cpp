// SPDX-License-Identifier: MIT
// The terminal's kinds of picture on one second of real animation: fireworks
// 5 90, puddle and voidglide, run headless beside this benchmark with a
// snapshot at each of 71 refreshes (70 Hz), then sent as the back end sends
// them: at a refresh, when the frame changed and 20 ms have passed since the
// last one sent. Terminals of 80 x 24 and 200 x 60 cells of 10 x 20 pixels
// (sixel: scale 1 and 4; kitty: 2 and 5), truecolor for the blocks, that
// edit kitty images in place and keep sixel registers between images.
//
// Time: encoding one second of animation (so 10 ms is 1 % of a core).
// Counters: frames_per_s and bytes_per_s sent.
//
//   build/release/bin/bench_term_kinds

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/hosts/term/picture_encoder.h"

namespace {

struct Recording {
    std::vector<std::vector<uint8_t>> frames;  // 64,000 indices + 768 DAC bytes each
};

constexpr int kFrames = 71;

const Recording* recorded(const std::string& program, const std::string& args, int start_ms) {
    static std::map<std::string, Recording> cache;
    std::string key = program + " " + args;
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.frames.empty() ? nullptr : &found->second;
    Recording& rec = cache[key];
    std::error_code ec;
    std::string bin = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    std::string dir =
        (std::filesystem::temp_directory_path() / ("mode13-kinds-bench-" + program)).string();
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::vector<std::string> names;
    std::string snaps;
    for (int i = 0; i < kFrames; ++i) {
        // 1000 / 70 ms apart, to the hundredth of a millisecond.
        int hundredths = start_ms * 100 + i * 100000 / 70;
        std::string t = std::to_string(hundredths / 100) + "." +
                        (hundredths % 100 < 10 ? "0" : "") + std::to_string(hundredths % 100);
        names.push_back("t" + t);
        snaps += (i ? ",t" : "t") + t;
    }
    std::string cmd = bin + "/" + program + " " + args + " --headless --out=" + dir +
                      " --snap=" + snaps + " --input='t" + std::to_string(start_ms + 1100) +
                      " key Esc' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return nullptr;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/snap-" + name + ".vga", std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        if (data.size() != 64000 + 768) {
            rec.frames.clear();
            return nullptr;
        }
        rec.frames.push_back(std::move(data));
    }
    std::filesystem::remove_all(dir, ec);
    return &rec;
}

void one_second(benchmark::State& state, pc::PictureKind kind, const std::string& program,
                const std::string& args, int start_ms) {
    const Recording* rec = recorded(program, args, start_ms);
    if (!rec) {
        state.SkipWithError(("cannot run " + program + " beside the benchmark").c_str());
        return;
    }
    // As kitty and xterm answer: images edited in place, colour registers
    // kept from one image to the next.
    pc::TermGeometry g{int(state.range(0)), int(state.range(1)), 10, 20, 0, 0, 1, true};
    auto frame = [&](size_t i) { return rec->frames[i].data(); };
    auto dac = [&](size_t i) {
        return reinterpret_cast<const uint8_t(*)[3]>(rec->frames[i].data() + 64000);
    };
    double bytes = 0, sent = 0;
    std::string out;
    for (auto _ : state) {
        state.PauseTiming();
        auto k = pc::make_picture_encoder(kind, true);
        k->resize(g);
        out.clear();
        k->encode(frame(0), dac(0), out);
        double last_ms = 0;
        size_t shown = 0;
        state.ResumeTiming();
        for (size_t i = 1; i < rec->frames.size(); ++i) {
            double at = double(i) * 1000.0 / 70.0;
            if (at - last_ms < 20.0) continue;
            if (std::memcmp(rec->frames[i].data(), rec->frames[shown].data(), 64000 + 768) == 0)
                continue;
            out.clear();
            k->encode(frame(i), dac(i), out);
            bytes += double(out.size());
            sent += 1;
            last_ms = at;
            shown = i;
        }
        benchmark::DoNotOptimize(out.data());
    }
    double n = double(state.iterations());
    state.counters["frames_per_s"] = benchmark::Counter(sent / n);
    state.counters["bytes_per_s"] = benchmark::Counter(bytes / n);
}

#define KIND_BENCH(name, kind)                                                                     \
    void BM_##name##_fireworks(benchmark::State& s) {                                              \
        one_second(s, kind, "fireworks", "5 90", 2000);                                            \
    }                                                                                              \
    void BM_##name##_puddle(benchmark::State& s) {                                                 \
        one_second(s, kind, "puddle", "", 500);                                                    \
    }                                                                                              \
    void BM_##name##_voidglide(benchmark::State& s) {                                              \
        one_second(s, kind, "voidglide", "", 3000);                                                \
    }                                                                                              \
    BENCHMARK(BM_##name##_fireworks)                                                               \
        ->Args({80, 24})                                                                           \
        ->Args({200, 60})                                                                          \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_##name##_puddle)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##name##_voidglide)                                                               \
        ->Args({80, 24})                                                                           \
        ->Args({200, 60})                                                                          \
        ->Unit(benchmark::kMillisecond);

KIND_BENCH(kitty, pc::PictureKind::Kitty)
KIND_BENCH(sixel, pc::PictureKind::Sixel)
KIND_BENCH(sextants, pc::PictureKind::Sextants)
KIND_BENCH(quadrants, pc::PictureKind::Quadrants)
KIND_BENCH(halfblocks, pc::PictureKind::Halfblocks)

}  // namespace
