// SPDX-License-Identifier: MIT
// A monkey at the keyboard, the mouse and the microphone: each program runs
// headless for some virtual minutes under a random storm of keys, mouse
// moves and buttons, with a random tone as its sound input, drawn from one
// seed. Whatever it does, it must end by itself or at the time limit with
// one of its own statuses: no crash, no hang, no sanitizer report.
//
// The seed is printed; MODE13_MONKEY_SEED=N replays a storm exactly (the
// runs are headless, so a seed gives the same run every time).

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/run.h"
#include "tests/support/spawn.h"

namespace {

using m13test::Ended;

// Virtual time of one storm (two minutes); three storms a program.
constexpr int kStormMs = 120000;

uint64_t the_seed() {
    static const uint64_t seed = [] {
        const char* given = std::getenv("MODE13_MONKEY_SEED");
        if (given && *given) return uint64_t(std::strtoull(given, nullptr, 10));
        return uint64_t(std::time(nullptr));
    }();
    return seed;
}

const char* const kNamedKeys[] = {"Esc",  "Enter",  "Space",  "Tab",  "Backspace", "Up",
                                  "Down", "Left",   "Right",  "Home", "End",       "PgUp",
                                  "PgDn", "Insert", "Delete", "F1",   "F5",        "F12"};

// What a storm throws: kind 0 keys alone (no Esc, so the program lives on
// through it), 1 keys, mouse and buttons (still no Esc), 2 everything.
std::string storm(std::mt19937_64& rng, int kind) {
    auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
    std::ostringstream out;
    double t = 0;
    while (true) {
        // Bursts and pauses: mostly tens of ms apart, now and then seconds.
        t += pick(10) == 0 ? pick(3000) : pick(80);
        if (t >= kStormMs) break;
        out << 't' << t << ' ';
        int what = kind == 0 ? 0 : pick(10);
        if (what < 6) {
            int k = pick(4);
            if (k == 0) {
                // A printable character (not the event separator).
                char c = char(33 + pick(94));
                if (c == ';') c = ':';
                out << "key " << c;
            } else {
                const char* name = kNamedKeys[pick(int(std::size(kNamedKeys)))];
                if (kind < 2 && std::string(name) == "Esc") name = "Up";
                out << "key " << name;
            }
        } else if (what < 7) {
            out << "text " << char('a' + pick(26)) << char('A' + pick(26)) << pick(10);
        } else if (what < 9) {
            out << "mouse " << pick(401) - 200 << ' ' << pick(401) - 200;
        } else {
            static const char* const buttons[] = {"left", "middle", "right"};
            out << "button " << buttons[pick(3)] << (pick(2) ? " down" : " up");
        }
        out << '\n';
    }
    return out.str();
}

class Monkey : public ::testing::TestWithParam<const char*> {};

TEST_P(Monkey, SurvivesSeededStorms) {
    const std::string program = GetParam();
    uint64_t seed = the_seed();
    std::cout << "monkey seed " << seed << " (replay: MODE13_MONKEY_SEED=" << seed << ")\n";
    // Each program its own stream of the seed, so that one replays alone.
    std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32),
                      uint32_t(std::hash<std::string>{}(program))};
    std::mt19937_64 rng(seq);
    std::string dir = m13test::temp_dir("monkey-" + program);
    for (int kind = 0; kind < 3; ++kind) {
        std::string events = dir + "/storm" + std::to_string(kind) + ".txt";
        std::ofstream(events) << storm(rng, kind);
        std::string audio = rng() % 4 == 0 ? std::string("silence")
                                           : "sine:" + std::to_string(20 + rng() % 4000) + ":" +
                                                 std::to_string(rng() % 128);
        std::vector<std::string> args = {"--headless", "--out=" + dir, "--input=@" + events,
                                         "--audio-in=" + audio,
                                         "--max-time=" + std::to_string(kStormMs)};
        // Now and then a program argument out of the ordinary too.
        if (kind == 1) args.insert(args.begin(), std::to_string(int(rng() % 600) - 50));
        std::string replay = "seed " + std::to_string(seed) + ", storm " + std::to_string(kind) +
                             " (" + events + ", " + audio + ")";
        Ended e = m13test::run_to_end(program, args, {}, 300);
        std::cout << program << " storm " << kind << ": " << (e.signal ? "signal " : "exit ")
                  << (e.signal ? e.signal : e.exit_code) << "\n";
        ASSERT_FALSE(e.hung) << program << " hung: " << replay;
        EXPECT_EQ(e.signal, 0) << program << " died of signal " << e.signal << ": " << replay
                               << "\n"
                               << e.err;
        EXPECT_TRUE(e.exit_code == 0 || e.exit_code == 1 || e.exit_code == 2 || e.exit_code == 124)
            << program << " exit " << e.exit_code << ": " << replay << "\n"
            << e.err;
        for (const char* report : {"Sanitizer", "runtime error"})
            EXPECT_EQ(e.err.find(report), std::string::npos) << program << ": " << replay << "\n"
                                                             << e.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Monkey,
                         ::testing::Values("worms", "fireworks", "sandfall", "crosswarp",
                                           "bounce3d", "glowbugs", "cinders", "snow", "puddle",
                                           "voidglide"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
