// SPDX-License-Identifier: MIT
#include "platform/machine/machine.h"

#include "platform/devices/bios_keys.h"
#include "platform/output/overlay.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace pc {

Machine::Machine() : profile(&profile_for("default")), host(make_headless_host()) {
    text.vga = &vga;
    vga.load_default_palette();
}

Machine& machine() {
    static Machine m;
    return m;
}

void renew_machine() {
    Machine& m = machine();
    m.~Machine();
    new (&m) Machine();
    // The cost counters are folded into the clock relative to these.
    pixel_calls = 0;
    vram_bytes = 0;
}

TextScreen& text_screen() {
    return machine().text;
}

double wall_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// ------------------------------------------------------------------ input

void Machine::key(uint16_t word) {
    // F2 shows or hides the frame-rate line wherever a picture is shown;
    // a pause and the help stay as they are.
    if (word == bios_key::function_key(2) && vga.mode == 0x13 && host->live()) {
        frame_rate_shown = !frame_rate_shown;
        frame_rate.start(wall_seconds());
        return;
    }
    // The key that ends a pause or takes the help away does only that; Esc
    // (the window closed, Ctrl-C) goes on to the program as well.
    if (paused || help_shown) {
        paused = false;
        help_shown = false;
        if (word != bios_key::kEsc) return;
    } else if (word == bios_key::function_key(1) && !key_help.empty() && vga.mode == 0x13 &&
               host->live()) {
        help_shown = true;
        return;
    }
    keyboard.push(word);
}

void Machine::pause() {
    if (host->live()) paused = true;
}

void Machine::record() {
    double ms = now_ns() / 1e6;
    if (clip) {
        finish_recording(clip, ms);
        return;
    }
    std::string path = stamped_path(options.out_dir, program, live_record_extension());
    std::string error;
    std::unique_ptr<Recorder> r = make_recorder(path, {options.record_scale, &sound, ms}, error);
    if (!r || !r->start(path, error)) {
        warn(error);
        return;
    }
    // It begins with the picture on show now.
    if (vga.mode == 0x13 && frame.serial) r->frame(frame, ms);
    clip = std::move(r);
    warn("recording into " + path + " until the record key again");
}

void Machine::mouse_motion(int dx, int dy) {
    mouse_host_motion(dx, dy);
}

void Machine::mouse_button(int button, bool down) {
    mouse_host_button(button, down);
}

namespace {

void deliver(Machine& m, const InputEvent& ev) {
    switch (ev.action) {
        case InputEvent::Key:
            m.key(ev.key);
            break;
        case InputEvent::Text:
            m.keyboard.type_text(ev.text);
            break;
        case InputEvent::Mouse:
            m.mouse_motion(ev.dx, ev.dy);
            break;
        case InputEvent::Button:
            m.mouse_button(ev.button, ev.down);
            break;
    }
}

// What an entry of the schedule does when it falls due; a snapshot due at
// an earlier poll than this one is past and is not taken.
void carry_out(Machine& m, Schedule::Entry& e, bool take_snapshot) {
    m.schedule.mark_done(e);
    if (e.kind == Schedule::Entry::Input) {
        deliver(m, e.input);
    } else if (take_snapshot) {
        write_snapshot(e.when.text);
    }
}

// ------------------------------------------------------------------ clock

void fold_costs(Machine& m) {
    uint64_t p = pixel_calls - m.clock.folded_pixels;
    uint64_t v = vram_bytes - m.clock.folded_vram;
    if (p | v) {
        m.clock.time_ns += double(p) * m.profile->pixel_ns + double(v) * m.profile->vram_ns;
        m.clock.folded_pixels = pixel_calls;
        m.clock.folded_vram = vram_bytes;
    }
}

// Holds a live host to the wall clock: sleeps until the wall clock has
// caught up with virtual time; when the host falls far behind, pacing starts
// afresh instead of racing to catch up.
void pace(Machine& m, double now) {
    if (m.options.speed <= 0) return;
    Clock& c = m.clock;
    double wall = wall_seconds();
    double target = c.wall_anchor_s + (now - c.virtual_anchor_ns) * 1e-9 / m.options.speed;
    double ahead = target - wall;
    if (ahead > 0) {
        m.host->sleep(ahead);
        m.frame_rate.waited(wall_seconds() - wall);
    } else if (ahead < -0.25) {
        c.wall_anchor_s = wall;
        c.virtual_anchor_ns = now;
    }
}

// The frame the host shows: the picture, with what the machine draws over
// it: the program's keys while they are asked for, a notice for its time,
// the frame-rate line while it is on.
void present(Machine& m) {
    double wall = wall_seconds();
    m.frame_rate.frame(m.frame.serial);
    bool rate_changed = m.frame_rate_shown && m.frame_rate.update(wall);
    if (!m.notice.empty()) {
        if (m.notice_until < 0) m.notice_until = wall + kNoticeSeconds;
        if (wall >= m.notice_until) m.notice.clear();
    }
    int over = (m.help_shown ? 1 : 0) | (m.frame_rate_shown ? 2 : 0) | (m.notice.empty() ? 0 : 4);
    if (over == 0) {
        m.host->present(m.frame);
        return;
    }
    // Drawn again, with a serial of its own, whenever the picture or what
    // goes over it changed, so the host redraws.
    if (m.shown_of != m.frame.serial || over != m.shown_over || rate_changed) {
        if (m.help_shown) {
            std::string help = m.key_help;
            if (m.host->record_key()) help += "\nShift+F12 starts or ends a recording";
            draw_text_box(m.frame, help, m.shown);
        } else {
            m.shown = m.frame;
        }
        if (!m.notice.empty()) draw_notice(m.shown, m.notice);
        if (m.frame_rate_shown) draw_corner_lines(m.shown, m.frame_rate.text());
        m.shown_of = m.frame.serial;
        m.shown_over = over;
        m.shown.serial = (uint64_t(1) << 40) + ++m.overlays;
    }
    m.host->present(m.shown);
}

// The Pause key: neither the picture nor the virtual clock moves until the
// next key; then the wall clock is taken as it stands.
void stand_still(Machine& m) {
    while (m.paused && m.interrupts == m.interrupts_seen && !m.pending_signal) {
        if (m.vga.mode == 0x13) present(m);
        idle_host(kRetracePeriodNs / 1e9);
        m.host->pump(m, m.vga.mode != 0x13);
    }
    m.paused = false;
    m.clock.wall_anchor_s = wall_seconds();
    m.clock.virtual_anchor_ns = m.clock.time_ns;
}

void on_retrace(Machine& m, double now) {
    bool graphics = m.vga.mode == 0x13;
    bool live = m.host->live();
    bool recording = (m.recorder && m.recorder->active()) || (m.clip && m.clip->active());
    if (graphics && (live || recording)) {
        m.frame.take(m.vga.vram, m.vga.dac);
        for (Recorder* r : {m.recorder.get(), m.clip.get()})
            if (r && r->active()) r->frame(m.frame, now / 1e6);
    }
    if (!live) return;
    double wall = wall_seconds();
    // Present at each retrace, but never more often than the host can show
    // when the machine runs faster than real time.
    if (graphics && wall - m.clock.last_present_wall_s >= 0.010) {
        present(m);
        m.clock.last_present_wall_s = wall;
    }
    m.host->pump(m, !graphics);
    if (m.paused) stand_still(m);
    pace(m, now);
}

}  // namespace

double now_ns() {
    Machine& m = machine();
    fold_costs(m);
    return m.clock.time_ns;
}

void charge_ns(double ns) {
    machine().clock.time_ns += ns;
}

void idle_host(double seconds) {
    Machine& m = machine();
    double before = wall_seconds();
    m.host->idle(seconds);
    m.frame_rate.waited(wall_seconds() - before);
}

void show_notice(const std::string& line) {
    Machine& m = machine();
    m.notice = line;
    m.notice_until = -1;
}

void sync() {
    Machine& m = machine();
    double now = now_ns();
    while (Schedule::Entry* e = m.schedule.due_at_time(now)) carry_out(m, *e, true);
    if (now >= m.clock.next_retrace_ns) {
        // A frame is shown once however many refreshes the work spanned.
        while (m.clock.next_retrace_ns <= now) m.clock.next_retrace_ns += kRetracePeriodNs;
        on_retrace(m, now);
    }
    if (m.pending_signal && !m.shut_down) end_run(0);
    if (m.interrupts != m.interrupts_seen) {
        m.interrupts_seen = m.interrupts;
        m.key(bios_key::kEsc);  // Ctrl-C asks the program to end as Esc would
    }
    double limit = m.schedule.time_limit();
    if (limit >= 0 && now >= limit * 1e6) {
        std::fprintf(stderr, "%s: stopped at --max-time=%g ms of virtual time\n", m.program.c_str(),
                     limit);
        dos_exit(124);
    }
}

void advance_to(double target) {
    Machine& m = machine();
    for (;;) {
        double now = now_ns();
        if (now >= target) break;
        double step = target;
        if (m.clock.next_retrace_ns < step) step = m.clock.next_retrace_ns;
        double due = m.schedule.next_time_ns();
        if (due < step) step = due;
        if (step < now) step = now;
        m.clock.time_ns = step;
        sync();
    }
    sync();
}

void on_poll() {
    Machine& m = machine();
    uint64_t n = ++m.clock.polls;
    while (Schedule::Entry* e = m.schedule.due_at_poll(n)) carry_out(m, *e, e->when.poll == n);
    charge_ns(m.profile->poll_ns);
    sync();
}

bool deliver_next_poll_event() {
    Machine& m = machine();
    Schedule::Entry* e = m.schedule.next_poll_input();
    if (!e) return false;
    carry_out(m, *e, false);
    return true;
}

// ------------------------------------------------------------------ modes

void Machine::graphics_on(bool entered) {
    if (!entered) return;
    std::string error;
    if (!host->enter_graphics(error)) {
        std::fprintf(stderr, "%s: %s; run with --headless to render without one\n", program.c_str(),
                     error.c_str());
        dos_exit(3);
    }
}

void Machine::graphics_off() {
    host->leave_graphics();
    show_held_warnings();
}

}  // namespace pc
