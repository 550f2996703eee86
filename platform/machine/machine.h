// SPDX-License-Identifier: MIT
#pragma once
// The emulated PC: its devices, its clock, the schedule of a scripted run
// and the host it is shown on. One Machine per process, reached through
// machine(); the machine owns everything the PC holds.

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/devices/dsp_card.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/speaker.h"
#include "platform/devices/text_screen.h"
#include "platform/devices/vga.h"
#include "platform/hosts/host.h"
#include "platform/hosts/sound/sound_source.h"
#include "platform/machine/frame_rate.h"
#include "platform/machine/options.h"
#include "platform/machine/profile.h"
#include "platform/machine/schedule.h"
#include "platform/output/frame.h"
#include "platform/output/recorder.h"
#include "platform/output/sound_track.h"
#include "platform/pc.h"

namespace pc {

// Virtual time: nanoseconds since the machine started, advanced by waits and
// by the costs of the work the PC does; live hosts are held to the wall
// clock.
struct Clock {
    double time_ns = 0;
    uint64_t folded_pixels = 0, folded_vram = 0;  // costs already in time_ns
    double next_retrace_ns = kRetracePeriodNs;
    uint64_t polls = 0;
    // Wall-clock pacing of live hosts.
    double wall_anchor_s = 0, virtual_anchor_ns = 0;
    double last_present_wall_s = -1;
};

struct Machine final : InputSink {
    Machine();

    std::string program;
    Options options;
    const Profile* profile = nullptr;

    Vga vga;
    TextScreen text;
    Keyboard keyboard;
    MouseDriver mouse;
    DspCard dsp;
    Speaker speaker;

    Clock clock;
    Schedule schedule;
    Frame frame;  // the picture as the last retrace took it
    // The run's sound: the speaker's tones and the sound card's WAV input
    // played aloud, in virtual time. The recordings read it, and a host
    // that hands the sound on frame by frame may read it too.
    SoundTrack sound;
    // The recording --record asked for (null for none), from the run's
    // start to its end.
    std::unique_ptr<Recorder> recorder;
    // The recording the record key started, until the key ends it or the
    // run ends (null while none is made).
    std::unique_ptr<Recorder> clip;
    std::unique_ptr<Host> host;  // headless until a live host is attached
    // Where a run ends when the process must go on (a host inside another
    // program): called with the exit status once the machine is shut down,
    // it must not return. Without it the run ends the process.
    void (*run_ended)(int status) = nullptr;
    // What --audio-in named, checked (and a file's samples loaded) before
    // the run; the host opens the card's input from it.
    SoundSource sound_source;

    // Interrupt requests from the host (Ctrl-C), counted by a signal handler.
    volatile sig_atomic_t interrupts = 0;
    int interrupts_seen = 0;
    // A signal that ends the run (SIGTERM, SIGHUP, a second Ctrl-C, ...),
    // set by its handler: the run is finished at the next synchronisation
    // point and the process then dies of it.
    volatile sig_atomic_t pending_signal = 0;
    // An output file or standard output failed: the run ends with status 74.
    bool output_failed = false;
    bool stdout_failed = false;  // said once
    bool shut_down = false;

    // InputSink: what the host and the script deliver.
    void key(uint16_t word) override;
    void mouse_motion(int dx, int dy) override;
    void mouse_button(int button, bool down) override;
    void pause() override;
    void record() override;

    // The program's keys, shown over the picture on F1 until the next key
    // (empty: F1 is an ordinary key), the host's record key below them
    // where it has one.
    std::string key_help;
    bool help_shown = false;
    bool paused = false;
    // The frame-rate line (--fps), which F2 shows and hides.
    bool frame_rate_shown = false;
    FrameRateMeter frame_rate;
    // A notice over the picture (show_notice) and the wall time it goes at
    // (negative: not yet on show).
    std::string notice;
    double notice_until = -1;
    Frame shown;            // the frame with what the machine draws over it
    uint64_t shown_of = 0;  // the frame.serial `shown` was drawn from
    int shown_over = 0;     // what was drawn over it (present() in machine.cpp)
    uint64_t overlays = 0;  // pictures drawn over

    // Mode 0x13 was set (entered: from another mode) / left.
    void graphics_on(bool entered);
    void graphics_off();
};

Machine& machine();
// Makes the machine afresh in the same place, as at the start of a process,
// for the next run of a host that runs several in one process.
void renew_machine();

// Virtual time now, with the pending costs folded in.
double now_ns();
// Synchronisation point: scripted input and snapshots that fell due,
// retraces (recording, presentation, host events, wall-clock pacing) and
// the time limit.
void sync();
// Advance virtual time to the given moment, synchronising on the way.
void advance_to(double ns);
// Charge a cost in nanoseconds.
void charge_ns(double ns);
// The host's wait for input while the machine has nothing to do (a key
// wait unthrottled, a pause): time the frame-rate line counts as waiting.
void idle_host(double seconds);

// One keyboard poll: scripted input and snapshots at pN happen here.
void on_poll();
// When every scripted input still to come waits for a poll, delivers the
// earliest of it now and returns true.
bool deliver_next_poll_event();

// Writes the current screen as snap-NAME.vga/.png into --out.
void write_snapshot(const std::string& name);

// An output of the run failed: says so once per output on standard error
// (after the picture, when one is up) and makes the exit status 74.
void report_output_error(const std::string& line);
// Writing the standard output (the program's text) failed with this errno:
// reported once, like any output.
void report_stdout_error(int err);
// A warning for the user: standard error now, or after the terminal is
// restored when the picture is on it.
void warn(const std::string& line);
// One line over the picture for five seconds of wall time from when it is
// first on show, where a host shows the picture; the frame itself (video
// memory, snapshots, recordings) stays as it is.
void show_notice(const std::string& line);
// How long a notice stays on show, in seconds.
inline constexpr double kNoticeSeconds = 5.0;
// Writes the warnings held while the picture was up.
void show_held_warnings();

// Ends a recording at virtual time ms and lets it go: its file complete
// (the record key's says where it went), or the failure reported as an
// output's.
void finish_recording(std::unique_ptr<Recorder>& recording, double ms);

// Shuts the machine down once: recordings, dumps, host, text mirror.
void shutdown_machine();
// The exit status for the program's own: 74 when an output failed and the
// program ended well.
int final_status(int program_status);
// Shuts the machine down and ends the process: with the program's status
// (final_status), or by the pending signal when one ended the run.
[[noreturn]] void end_run(int program_status);
// Dies of the signal with its default action (async-signal-safe).
[[noreturn]] void die_of_signal(int sig);

double wall_seconds();

}  // namespace pc
