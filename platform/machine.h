#pragma once
// The emulated PC's state and its clock. One Machine per process; every part
// of the platform reaches it through machine().

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/pc.h"
#include "platform/profile.h"

namespace pc {

// What sits behind the emulated PC: a window, a terminal, or nothing.
class Backend {
  public:
    virtual ~Backend() = default;
    // Mode 0x13 was set / left.
    virtual void enter_graphics() {}
    virtual void leave_graphics() {}
    // Show the frame (palette indices and the 6-bit DAC).
    virtual void present(const uint8_t* /*vram*/, const uint8_t (* /*dac*/)[3]) {}
    // Take the host's events (keys, mouse, window) into the machine.
    virtual void pump() {}
    virtual void shutdown() {}
};

std::unique_ptr<Backend> make_window_backend(const Options& options, std::string& error);

constexpr double kRetraceHz = 70.0;
constexpr double kRetracePeriodNs = 1e9 / kRetraceHz;
// Part of each refresh during which the status register shows the retrace.
constexpr double kRetraceActiveNs = 1.0e6;

struct Machine {
    std::string program;
    Options options;
    const Profile* profile = nullptr;
    std::unique_ptr<Backend> backend;  // made when mode 0x13 is first set
    bool headless = true;              // otherwise live: paced by the wall clock

    // Video
    uint8_t vram[kVideoBytes] = {};
    int mode = 3;
    uint8_t dac[256][3] = {};
    uint8_t dac_write_index = 0, dac_write_phase = 0;
    uint8_t dac_read_index = 0, dac_read_phase = 0;

    // Clock: virtual nanoseconds, plus the costs counted since the last fold.
    double time_ns = 0;
    uint64_t folded_pixels = 0, folded_vram = 0;
    double next_retrace_ns = kRetracePeriodNs;
    uint64_t polls = 0;

    // Wall-clock pacing of live back ends.
    double wall_anchor_s = 0, virtual_anchor_ns = 0;
    double last_present_wall_s = -1;

    // Scripted input and snapshots still to come.
    std::vector<InputEvent> events;  // in given order; delivered flags below
    std::vector<bool> delivered;
    std::vector<When> snaps;
    std::vector<bool> snapped;
    // The same, indexed in the order they fall due, with a cursor each, so
    // that a synchronisation point looks at the next one only.
    struct Schedule {
        std::vector<size_t> by_poll, by_time;
        size_t poll_next = 0, time_next = 0;
    };
    Schedule event_order, snap_order;
    size_t scheduled_events = 0, scheduled_snaps = 0;
    size_t undelivered = 0;

    // Interrupt requests from the host (Ctrl-C).
    volatile sig_atomic_t interrupts = 0;
    int interrupts_seen = 0;

    bool shut_down = false;
};

Machine& machine();

// Virtual time now, with the pending costs folded in.
double now_ns();
// Synchronisation point: timed input, snapshots, retraces (recording,
// presentation, host events, wall-clock pacing) and the time guard.
void sync();
// Advance virtual time to the given moment, synchronising on the way.
void advance_to(double ns);
// Charge a cost in nanoseconds.
void charge_ns(double ns);

// One keyboard poll: scripted events and snapshots at pN happen here.
void on_poll();
// When every scripted event still to come waits for a poll, delivers the
// earliest of them now and returns true.
bool deliver_next_poll_event();

// The window or terminal back end for a live run, made the first time the
// program sets mode 0x13. Ends the program when it has neither to draw on.
void ensure_backend();

// Restores the terminal from a signal handler: only async-signal-safe calls.
void emergency_terminal_restore();

// Shuts the machine down once: recordings, dumps, terminal, window.
void shutdown_machine();

// Writes the current screen as snap-NAME.vga/.png into --out.
void write_snapshot(const std::string& name);

double wall_seconds();

}  // namespace pc
