// SPDX-License-Identifier: MIT
// The Wayland compositor's check before SDL starts (wayland_link.h).

#include "platform/hosts/window/wayland_link.h"

#include <poll.h>
#ifdef MODE13_HAVE_WAYLAND
#include <wayland-client.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/window/x11_link.h"
#include "platform/machine/machine.h"

namespace pc::wayland {

#ifdef MODE13_HAVE_WAYLAND
namespace {

constexpr double kAnswerSeconds = 1.0;

// Filled by on_global while dispatch_until runs; a flag still false afterwards decides which
// reason display_usable gives.
struct Offered {
    bool compositor = false, shell = false, seat = false;
};

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    auto* offered = static_cast<Offered*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) offered->compositor = true;
    // Spelled out because the core client header declares no interface for the desktop shell.
    if (std::strcmp(interface, "xdg_wm_base") == 0) offered->shell = true;
    if (std::strcmp(interface, wl_seat_interface.name) == 0) offered->seat = true;
}

// The listener needs an entry for this event too; a global withdrawn during the check keeps its
// flag.
void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {on_global, on_global_remove};

void on_done(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kDone = {on_done};

// Reads and handles the compositor's events until `done`, the connection
// fails, or the time is up: wl_display_roundtrip without its unbounded wait.
bool dispatch_until(wl_display* display, const bool& done, double seconds) {
    double give_up = wall_seconds() + seconds;
    while (!done) {
        // Preparing to read fails while events are still queued, so those are handled first. Once
        // it succeeds, every way out must either read or cancel.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return false;
        // Handling the queued events may have run on_done, and waiting for more would then only
        // use up the time.
        if (done) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        // Worked out anew each round, so a stream of other events cannot extend the limit: with
        // 0.25 s gone of 1 s, 750 ms are left. At zero or below poll is skipped, as a negative
        // timeout would wait without end.
        int left_ms = int((give_up - wall_seconds()) * 1000);
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        int ready = left_ms > 0 ? poll(&p, 1, left_ms) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) continue;
            return false;
        }
        // The read ends the prepared state even when it fails, so no cancel is needed here.
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

}  // namespace
#endif

bool display_is_wayland() {
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return w && *w && !x11::display_is_x();
}

bool display_usable(std::string& why) {
#ifndef MODE13_HAVE_WAYLAND
    (void)why;
    return true;
#else
    // Used in the messages only; wl_display_connect(nullptr) looks the variable up itself.
    std::string name = std::getenv("WAYLAND_DISPLAY") ?: "";
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        why = "cannot reach the Wayland compositor " + name + ": " + std::strerror(errno);
        return false;
    }
    // The listeners write to these two locals through pointers, so events may be dispatched only
    // while this call runs.
    Offered offered;
    bool done = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &offered);
    // Requests are handled in order, so this callback fires after the registry has announced its
    // globals.
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kDone, &done);
    bool answered = dispatch_until(display, done, kAnswerSeconds);
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    std::string compositor = "the Wayland compositor " + name;
    if (!answered)
        why = compositor + " does not answer";
    else if (!offered.compositor || !offered.shell)
        why = compositor + " offers no desktop windows";
    else if (!offered.seat)
        why = compositor + " has no seat for a window's keys and pointer";
    else
        return true;
    return false;
#endif
}

}  // namespace pc::wayland
