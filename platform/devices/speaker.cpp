// SPDX-License-Identifier: MIT
#include "platform/devices/speaker.h"

#include <cstdio>

#include "platform/machine/machine.h"

namespace pc {

namespace {

// Runs one tone at a time: speaker_on closes a tone still sounding through end_tone, which
// speaker_off and speaker_shutdown share, so switching off a silent speaker does nothing. A tone
// is reported with its length only once it has ended.
void end_tone() {
    Machine& m = machine();
    Speaker& s = m.speaker;
    if (!s.on) return;
    double now = now_ns();
    // Nanoseconds to milliseconds: a start at 2e6 and an end at 5.5e6 give 3.5.
    double length = (now - s.start_ns) / 1e6;
    s.on = false;
    m.sound.tone_off(now / 1e6);
    // A live run is heard; a run on virtual time alone keeps the log.
    if (m.host->live())
        m.host->tone(s.hz, length);
    else
        s.log.push_back({s.start_ns / 1e6, s.hz, length});
}

}  // namespace

void speaker_on(uint32_t hz) {
    Machine& m = machine();
    Speaker& s = m.speaker;
    end_tone();
    s.on = true;
    s.hz = hz;
    s.start_ns = now_ns();
    m.sound.tone_on(s.start_ns / 1e6, hz);
}

void speaker_off() {
    end_tone();
}

void speaker_shutdown() {
    end_tone();
}

std::string tone_log_text() {
    std::string text;
    char line[96];
    for (const Tone& t : machine().speaker.log) {
        std::snprintf(line, sizeof line, "%.3f %u %.3f\n", t.start_ms, t.hz, t.length_ms);
        text += line;
    }
    return text;
}

}  // namespace pc
