// The PC speaker in the page: a tone lasts from speaker_on to speaker_off in
// virtual time and is played as a square wave for that long when it ends.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/hosts/web/web_host.h"
#include "platform/machine.h"
#include "platform/speaker.h"

namespace pc {

namespace {

struct Speaker {
    bool on = false;
    uint32_t hz = 0;
    double start_ns = 0;
};

Speaker& sp() {
    static Speaker s;
    return s;
}

void end_tone() {
    Speaker& s = sp();
    if (!s.on) return;
    s.on = false;
    double length_ms = (now_ns() - s.start_ns) / 1e6;
    if (s.hz) web_host().tone(s.hz, length_ms);
}

}  // namespace

void speaker_on(uint32_t hz) {
    end_tone();
    Speaker& s = sp();
    s.on = true;
    s.hz = hz;
    s.start_ns = now_ns();
}

void speaker_off() {
    end_tone();
}

void speaker_shutdown() {
    end_tone();
}

// Only headless runs keep a tone log; the page is always live.
void write_tone_log(const std::string&) {}

}  // namespace pc
