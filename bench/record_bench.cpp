// SPDX-License-Identifier: MIT
// What a recording costs: each format's encoding of real frames, the
// snapshots of headless runs (worms: a few pixels change a frame; puddle:
// thousands of molecules move), with
// the sound track (a beep every half second), and the size of a minute of
// it. One iteration records 3 s of virtual time, 210 retraces, into a fresh
// file, from start to finish; s_per_frame is the cost of one retrace's frame
// and MB_per_min the file's size for a minute of the run.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/output/recorder.h"

namespace {

constexpr int kRetraces = 210;  // 3 s
constexpr double kPeriodMs = 1000.0 / 70.0;

// The picture at each retrace of a program's run, from the snapshots of a
// headless run of its binary (beside this one) at those moments.
std::vector<pc::Frame> frames_of(const char* program) {
    std::vector<pc::Frame> frames;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return frames;
    std::string bin(exe, size_t(n));
    bin.resize(bin.find_last_of('/'));
    char dir[] = "/tmp/mode13-record-frames-XXXXXX";
    if (!mkdtemp(dir)) return frames;
    std::string out = dir;
    std::string moments;
    for (int k = 1; k <= kRetraces; ++k)
        moments += "t" + std::to_string(std::lround(k * kPeriodMs)) + "\n";
    std::ofstream(out + "/moments") << moments;
    std::string command =
        "'" + bin + "/" + program + "' --headless --snap=@'" + out + "/moments' --out='" + out +
        "' --max-time=" + std::to_string(std::lround(kRetraces * kPeriodMs) + 50) +
        " >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return frames;
    pc::Frame f;
    for (int k = 1; k <= kRetraces; ++k) {
        std::string name = out + "/snap-t" + std::to_string(std::lround(k * kPeriodMs));
        std::ifstream in(name + ".vga", std::ios::binary);
        std::vector<char> bytes(pc::kVideoBytes + 768);
        if (!in.read(bytes.data(), std::streamsize(bytes.size()))) break;
        f.take(reinterpret_cast<const uint8_t*>(bytes.data()),
               reinterpret_cast<const uint8_t(*)[3]>(bytes.data() + pc::kVideoBytes));
        frames.push_back(f);
        unlink((name + ".vga").c_str());
        unlink((name + ".png").c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    return frames;
}

const std::vector<pc::Frame>& worms_frames() {
    static const std::vector<pc::Frame> frames = frames_of("worms");
    return frames;
}

const std::vector<pc::Frame>& puddle_frames() {
    static const std::vector<pc::Frame> frames = frames_of("puddle");
    return frames;
}

const pc::SoundTrack& beeps() {
    static const pc::SoundTrack track = [] {
        pc::SoundTrack t;
        for (int i = 0; i < 6; ++i) t.add_tone({i * 500.0 + 100, uint32_t(440 + 110 * i), 120});
        return t;
    }();
    return track;
}

void BM_record(benchmark::State& state, const char* ext, const std::vector<pc::Frame>& (*run)()) {
    const std::vector<pc::Frame>& frames = run();
    if (frames.size() != size_t(kRetraces)) {
        state.SkipWithError("no frames: the program's binary did not run");
        return;
    }
    char dir[] = "/tmp/mode13-record-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string path = std::string(dir) + "/run" + ext;
    std::string error;
    if (!pc::make_recorder(path, {0, &beeps()}, error)) {
        state.SkipWithError(error.c_str());
        rmdir(dir);
        return;
    }
    uint8_t black[256][3] = {};
    double bytes = 0;
    for (auto _ : state) {
        auto r = pc::make_recorder(path, {0, &beeps()}, error);
        if (!r->start(path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (int k = 0; k < kRetraces; ++k) r->frame(frames[size_t(k)], (k + 1) * kPeriodMs + 0.05);
        if (!r->finish(kRetraces * kPeriodMs + 1, black, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        struct stat st;
        if (stat(path.c_str(), &st) == 0) bytes = double(st.st_size);
    }
    unlink(path.c_str());
    rmdir(dir);
    state.counters["s_per_frame"] = benchmark::Counter(
        kRetraces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["MB_per_min"] = bytes / 1e6 * 60.0 / (kRetraces * kPeriodMs / 1000.0);
}

#define RECORD_BENCH(ext, program)                                            \
    BENCHMARK_CAPTURE(BM_record, program##_##ext, "." #ext, program##_frames) \
        ->Unit(benchmark::kMillisecond)                                       \
        ->MeasureProcessCPUTime()                                             \
        ->UseRealTime()

RECORD_BENCH(gif, worms);
RECORD_BENCH(png, worms);
RECORD_BENCH(mkv, worms);
RECORD_BENCH(webm, worms);
RECORD_BENCH(mp4, worms);
RECORD_BENCH(wav, worms);
RECORD_BENCH(gif, puddle);
RECORD_BENCH(png, puddle);
RECORD_BENCH(mkv, puddle);
RECORD_BENCH(webm, puddle);
RECORD_BENCH(mp4, puddle);

}  // namespace
