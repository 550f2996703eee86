// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker: a tone lasts from speaker_on to speaker_off in virtual
// time. Each tone goes into the run's sound track as it starts and ends,
// and, once it has ended, to the host to be heard (live) or into a log
// (virtual start, frequency, length; headless).

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct Tone {
    double start_ms;
    uint32_t hz;
    double length_ms;
};

struct Speaker {
    bool on = false;
    uint32_t hz = 0;
    double start_ns = 0;
    std::vector<Tone> log;
};

// Ends a tone still sounding (the machine is shutting down).
void speaker_shutdown();
// The log as tones.txt: "TIME_MS HZ LENGTH_MS" a line, virtual time.
std::string tone_log_text();

}  // namespace pc
