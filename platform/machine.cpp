/*
 * Keeps the emulated PC's virtual clock and lets things happen as it moves. Program work adds cost
 * to the clock, and sync() then hands out timed input, writes due snapshots, runs the retrace and
 * checks the time limit. Waits go through advance_to(), which moves the clock from one due moment
 * to the next and syncs at each, while keyboard polls go through on_poll(), which serves entries
 * tied to a poll number. A live run is also slowed to the wall clock at retraces; a headless one
 * is not. The state is shared through the single Machine, and shutdown_machine() closes it down
 * once.
 */
#include "platform/machine.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/dsp_card.h"
#include "platform/image_out.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/term_backend.h"
#include "platform/terminal_mirror.h"
#include "platform/text_screen.h"

namespace pc {

// Built on the first call. The default profile is in place from the start because fold_costs() and
// on_poll() dereference it unchecked.
Machine& machine() {
    static Machine m = [] {
        Machine fresh;
        fresh.profile = &profile_for("default");
        return fresh;
    }();
    return m;
}

uint8_t* video_ram() {
    return machine().vram;
}

// The monotonic clock is unaffected by changes to the host's date, so differences from the stored
// anchors stay meaningful; the absolute value means nothing.
double wall_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

namespace {

void fold_costs() {
    Machine& m = machine();
    // The counters are running totals, so only the growth since the last fold is charged. With
    // pixel_ns at 20, 1000 new pixel calls add 20000 ns; moving the baselines up afterwards keeps
    // them from being charged again.
    uint64_t p = pixel_calls - m.folded_pixels;
    uint64_t v = vram_bytes - m.folded_vram;
    if (p | v) {
        m.time_ns += double(p) * m.profile->pixel_ns + double(v) * m.profile->vram_ns;
        m.folded_pixels = pixel_calls;
        m.folded_vram = vram_bytes;
    }
}

void deliver(const InputEvent& ev) {
    switch (ev.action) {
        case InputEvent::Key:
            key_push(ev.key);
            break;
        case InputEvent::Text:
            key_type_text(ev.text);
            break;
        case InputEvent::Mouse:
            mouse_host_motion(ev.dx, ev.dy);
            break;
        case InputEvent::Button:
            mouse_host_button(ev.button, ev.down);
            break;
    }
}

// Orders the scripted events and snapshots by when they fall due. Called
// whenever the lists have grown (the entry fills them; tests may add more).
void schedule() {
    Machine& m = machine();
    // Only a change in length triggers a rebuild, so an entry edited in place after scheduling
    // keeps its old position.
    if (m.scheduled_events == m.events.size() && m.scheduled_snaps == m.snaps.size()) return;
    // Growing the flags keeps those already set, so a rebuild does not repeat what has been done.
    m.delivered.resize(m.events.size(), false);
    m.snapped.resize(m.snaps.size(), false);
    auto build = [](Machine::Schedule& order, size_t n, auto&& when_of) {
        // The cursors go back to zero as well; next_due() steps over finished entries again by
        // their flags.
        order = {};
        for (size_t i = 0; i < n; ++i)
            (when_of(i).kind == When::Poll ? order.by_poll : order.by_time).push_back(i);
        // A stable sort keeps entries due at the same poll or time in the order they were given.
        std::stable_sort(order.by_poll.begin(), order.by_poll.end(),
                         [&](size_t a, size_t b) { return when_of(a).poll < when_of(b).poll; });
        std::stable_sort(order.by_time.begin(), order.by_time.end(),
                         [&](size_t a, size_t b) { return when_of(a).ms < when_of(b).ms; });
    };
    build(m.event_order, m.events.size(),
          [&](size_t i) -> const When& { return m.events[i].when; });
    build(m.snap_order, m.snaps.size(), [&](size_t i) -> const When& { return m.snaps[i]; });
    m.undelivered = 0;
    for (bool d : m.delivered) m.undelivered += !d;
    m.scheduled_events = m.events.size();
    m.scheduled_snaps = m.snaps.size();
}

// The next undelivered entry of a list in due order, or SIZE_MAX.
size_t next_due(const std::vector<size_t>& order, size_t& cursor, const std::vector<bool>& done) {
    while (cursor < order.size() && done[order[cursor]]) ++cursor;
    // The cursor rests on the entry returned and passes it only once its flag is set. Callers that
    // loop must therefore set the flag, or they would get the same entry forever.
    return cursor < order.size() ? order[cursor] : SIZE_MAX;
}

void deliver_event(size_t i) {
    Machine& m = machine();
    // The flag and the count change together, since input_exhausted() relies on the count alone.
    m.delivered[i] = true;
    --m.undelivered;
    deliver(m.events[i]);
}

void deliver_timed(double now) {
    Machine& m = machine();
    schedule();
    // Snapshots go before events, so one due at the same moment as a key shows the screen from
    // before that key. Due times are in milliseconds and the clock in nanoseconds: 250 ms falls
    // due at 250,000,000.
    for (size_t i;
         (i = next_due(m.snap_order.by_time, m.snap_order.time_next, m.snapped)) != SIZE_MAX &&
         m.snaps[i].ms * 1e6 <= now;) {
        m.snapped[i] = true;
        write_snapshot(m.snaps[i].text);
    }
    for (size_t i;
         (i = next_due(m.event_order.by_time, m.event_order.time_next, m.delivered)) != SIZE_MAX &&
         m.events[i].when.ms * 1e6 <= now;)
        deliver_event(i);
}

// Sleep until the wall clock has caught up with virtual time; when the host
// falls far behind, start pacing afresh instead of racing to catch up.
void pace(double now) {
    Machine& m = machine();
    if (m.options.speed <= 0) return;
    double wall = wall_seconds();
    // At speed 2, a virtual second past the anchor is due half a wall second after it. Measuring
    // from the anchors rather than the last frame keeps small sleep errors from adding up.
    double target = m.wall_anchor_s + (now - m.virtual_anchor_ns) * 1e-9 / m.options.speed;
    double ahead = target - wall;
    if (ahead > 0) {
        timespec ts;
        ts.tv_sec = time_t(ahead);
        ts.tv_nsec = long((ahead - double(ts.tv_sec)) * 1e9);
        // A signal may cut the sleep short; the next retrace works out the remaining lead afresh.
        nanosleep(&ts, nullptr);
    } else if (ahead < -0.25) {
        m.wall_anchor_s = wall;
        m.virtual_anchor_ns = now;
    }
}

void on_retrace(double now) {
    Machine& m = machine();
    // Recording happens in headless runs too, so it stands outside the live branch.
    record_frame(now);
    if (!m.headless) {  // live back ends follow the wall clock
        double wall = wall_seconds();
        // Present at each retrace, but never more often than the host can
        // show when the machine runs faster than real time.
        if (m.backend && m.mode == 0x13 && wall - m.last_present_wall_s >= 0.010) {
            m.backend->present(m.vram, m.dac);
            m.last_present_wall_s = wall;
        }
        if (m.backend) m.backend->pump();
        if (m.mode == 3) keyboard_poll_host();
        // Pacing comes last, so the time spent presenting and pumping counts against the sleep.
        pace(now);
    }
}

}  // namespace

double now_ns() {
    fold_costs();
    return machine().time_ns;
}

double virtual_ms() {
    return now_ns() / 1e6;
}

void charge_ns(double ns) {
    machine().time_ns += ns;
}

void sync() {
    Machine& m = machine();
    double now = now_ns();
    deliver_timed(now);
    if (now >= m.next_retrace_ns) {
        // A frame is shown once however many refreshes the work spanned.
        while (m.next_retrace_ns <= now) m.next_retrace_ns += kRetracePeriodNs;
        on_retrace(now);
    }
    // The signal handler only counts; the key is pushed here, in ordinary code. Several interrupts
    // between two syncs give a single key.
    if (m.interrupts != m.interrupts_seen) {
        m.interrupts_seen = m.interrupts;
        key_push(0x011B);  // Ctrl-C asks the program to end as Esc would
    }
    // A negative limit means none.
    if (m.options.max_time >= 0 && now >= m.options.max_time * 1e6) {
        std::fprintf(stderr, "%s: stopped at --max-time=%g ms of virtual time\n", m.program.c_str(),
                     m.options.max_time);
        dos_exit(124);
    }
}

void advance_to(double target) {
    Machine& m = machine();
    for (;;) {
        double now = now_ns();
        if (now >= target) break;
        // Steps to the nearest of the target, the retrace, the next timed event and the next
        // snapshot. From 0 to 20 ms with an event at 5 ms, the clock stops at 5, 14.29 and 20.
        double step = target;
        if (m.next_retrace_ns < step) step = m.next_retrace_ns;
        schedule();
        size_t e = next_due(m.event_order.by_time, m.event_order.time_next, m.delivered);
        if (e != SIZE_MAX && m.events[e].when.ms * 1e6 < step) step = m.events[e].when.ms * 1e6;
        size_t n = next_due(m.snap_order.by_time, m.snap_order.time_next, m.snapped);
        if (n != SIZE_MAX && m.snaps[n].ms * 1e6 < step) step = m.snaps[n].ms * 1e6;
        // An overdue entry must not turn the clock back. The step then has no length, and sync()
        // marks the entry done so the loop moves on.
        if (step < now) step = now;
        m.time_ns = step;
        sync();
    }
    // Needed when the target had already passed and the loop never synced.
    sync();
}

void delay_ms(uint32_t ms) {
    if (ms == 0) return;
    advance_to(now_ns() + double(ms) * 1e6);
}

int64_t clock_seconds() {
    Machine& m = machine();
    // Whole virtual seconds are added to the starting clock, so 1.9 s counts as 1.
    return m.options.clock + int64_t(now_ns() / 1e9);
}

void on_poll() {
    Machine& m = machine();
    uint64_t n = ++m.polls;
    schedule();
    for (size_t i;
         (i = next_due(m.snap_order.by_poll, m.snap_order.poll_next, m.snapped)) != SIZE_MAX &&
         m.snaps[i].poll <= n;) {
        m.snapped[i] = true;
        // A snapshot whose poll number has already gone by is marked done without a file, whereas
        // a late event below is still delivered.
        if (m.snaps[i].poll == n) write_snapshot(m.snaps[i].text);
    }
    for (size_t i;
         (i = next_due(m.event_order.by_poll, m.event_order.poll_next, m.delivered)) != SIZE_MAX &&
         m.events[i].when.poll <= n;)
        deliver_event(i);
    charge_ns(m.profile->poll_ns);
    sync();
}

bool deliver_next_poll_event() {
    Machine& m = machine();
    schedule();
    // A pending timed event will come by itself as the clock advances, so nothing is brought
    // forward. Otherwise an event set for poll 50 may be delivered at poll 10, without changing
    // the poll count.
    if (next_due(m.event_order.by_time, m.event_order.time_next, m.delivered) != SIZE_MAX)
        return false;
    size_t i = next_due(m.event_order.by_poll, m.event_order.poll_next, m.delivered);
    if (i == SIZE_MAX) return false;
    deliver_event(i);
    return true;
}

bool input_exhausted() {
    Machine& m = machine();
    if (m.headless) {
        schedule();
        // Text already delivered may still be waiting for room in the key buffer, so the count
        // alone is not enough.
        return m.undelivered == 0 && !key_typing_pending();
    }
    return stdin_ended();
}

void shutdown_machine() {
    Machine& m = machine();
    if (m.shut_down) return;
    // Set before the work starts, so a further call during shutdown returns at once.
    m.shut_down = true;
    finish_recording(now_ns());
    speaker_shutdown();
    dsp_shutdown();
    if (m.backend) m.backend->shutdown();
    keyboard_restore_terminal();
    text_screen_finish();
    if (m.headless) {
        write_text_dump(m.options.out_dir);
        write_tone_log(m.options.out_dir);
    }
    std::fflush(stdout);
}

[[noreturn]] void dos_exit(int status) {
    shutdown_machine();
    // std::exit does not unwind the stack: local objects of the callers are not destroyed, though
    // static ones are.
    std::exit(status);
}

void emergency_terminal_restore() {
    // Off the alternate screen first, so what follows lands on the normal one.
    term_emergency_restore();
    keyboard_restore_terminal();
    text_mirror_emergency_restore();
}

void ensure_backend() {
    Machine& m = machine();
    if (m.backend) return;
    std::string error;
    auto has_env = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    BackendKind kind = m.options.backend;
    bool terminal = isatty(STDOUT_FILENO);
    bool automatic = kind == BackendKind::Auto;
    if (automatic) {
        // The window wherever there is a display (or a screen saver's window
        // to draw into); the terminal itself where there is none.
        bool display = has_env("DISPLAY") || has_env("WAYLAND_DISPLAY") ||
                       has_env("XSCREENSAVER_WINDOW") || !m.options.window_id.empty();
        // With no display and output that is not a terminal, the window is still chosen, so
        // picture data does not go into a pipe or file; if it fails, the run ends with status 3.
        kind = display || !terminal ? BackendKind::Window : BackendKind::Term;
    }
    if (kind == BackendKind::Window) {
        m.backend = make_window_backend(m.options, error);
        if (m.backend) return;
        // A display that cannot be opened (a stale DISPLAY over SSH): the
        // terminal still can show the picture, unless a window was asked for.
        if (!automatic || !terminal || !m.options.window_id.empty()) {
            std::fprintf(stderr,
                         "%s: no display to open a window on (%s); run with --headless to "
                         "render without one\n",
                         m.program.c_str(), error.empty() ? "unknown reason" : error.c_str());
            dos_exit(3);
        }
    }
    m.backend = make_term_backend(m.options, error);
    if (!m.backend) {
        std::fprintf(stderr,
                     "%s: cannot draw in the terminal (%s); run with --headless to "
                     "render without one\n",
                     m.program.c_str(), error.c_str());
        dos_exit(3);
    }
}

bool allocation_should_fail() {
    return machine().options.fail_alloc;
}

void write_snapshot(const std::string& name) {
    Machine& m = machine();
    std::string base = m.options.out_dir + "/snap-" + name;
    write_vga_dump(base + ".vga", m.vram, m.dac);
    write_png(base + ".png", m.vram, m.dac);
    // The index of the run's snapshots with the virtual time of each.
    if (FILE* f = std::fopen((m.options.out_dir + "/snaps.txt").c_str(), "ab")) {
        std::fprintf(f, "snap-%s %.3f\n", name.c_str(), now_ns() / 1e6);
        std::fclose(f);
    }
}

}  // namespace pc
