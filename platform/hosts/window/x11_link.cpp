// SPDX-License-Identifier: MIT
// Our side of the window's X connection: the display's and the host
// window's checks, and the handlers for their loss (x11_link.h).

#include "platform/hosts/window/x11_link.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/term/tty_owner.h"
#include "platform/machine/options.h"

namespace pc::x11 {

namespace {

char g_program[64] = "mode13";
bool g_verbose = false;
volatile unsigned long g_window = 0;
volatile bool g_lost = false;
int g_other_errors = 0;

// The connection broke (the server ended, or a client killed ours): nothing
// of Xlib may be used again, and returning would let Xlib exit through the
// program's destructors, which use the connection. Restore the terminal,
// say it once, end.
int on_io_error(Display*) {
    tty::emergency_restore();
    char line[128];
    int n = std::snprintf(line, sizeof line, "%s: the display went away\n", g_program);
    if (n > 0) {
        ssize_t ignored = ::write(2, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
        (void)ignored;
    }
    _exit(3);
}

int on_error(Display*, XErrorEvent* e) {
    bool about_window =
        g_window != 0 && e->resourceid == g_window &&
        (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch);
    if (about_window) {
        g_lost = true;
    } else if (g_verbose && g_other_errors++ < 5) {
        std::fprintf(stderr, "%s: X error %d (request %d.%d) on 0x%lx ignored\n", g_program,
                     int(e->error_code), int(e->request_code), int(e->minor_code), e->resourceid);
    }
    return 0;
}

int quiet_error(Display*, XErrorEvent*) {
    return 0;
}

bool parse_host_window(const Options& o, unsigned long& id, std::string& source) {
    uint64_t v = 0;
    if (!o.window_id.empty()) {
        if (!parse_window_id(o.window_id, v)) return false;
        source = "option --window-id";
    } else if (const char* env = std::getenv("XSCREENSAVER_WINDOW");
               env && *env && parse_window_id(env, v)) {
        source = std::string("XSCREENSAVER_WINDOW=") + env;
    } else {
        return false;
    }
    id = (unsigned long)v;
    return true;
}

}  // namespace

bool display_is_x() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

bool display_reachable(std::string& why) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        why = std::string("cannot reach the X server ") + (std::getenv("DISPLAY") ?: "");
        return false;
    }
    XCloseDisplay(d);
    return true;
}

bool check_host_window(const Options& o, std::string& error) {
    unsigned long id = 0;
    std::string source;
    if (!parse_host_window(o, id, source) || !display_is_x()) return true;
    // No server to ask: the window cannot be opened either, which is said
    // when the picture would be shown.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return true;
    XErrorHandler old = XSetErrorHandler(quiet_error);
    XWindowAttributes attributes;
    bool exists = XGetWindowAttributes(d, Window(id), &attributes) != 0;
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    if (exists) return true;
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", id);
    error = source + ": there is no window " + hex + " on display " + std::getenv("DISPLAY");
    return false;
}

bool root_window(unsigned long& id, std::string& why) {
    Display* d = display_is_x() ? XOpenDisplay(nullptr) : nullptr;
    if (!d) {
        why = "-root draws on an X display, and DISPLAY names none that answers";
        return false;
    }
    id = DefaultRootWindow(d);
    XCloseDisplay(d);
    return true;
}

void watch(void* display, unsigned long window, bool host_window, const char* program,
           bool verbose) {
    std::snprintf(g_program, sizeof g_program, "%s", program);
    g_verbose = verbose;
    g_window = window;
    g_lost = false;
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
    if (host_window && display) {
        // Its owner resizes it (the screen saver's preview, a new screen
        // size) and destroys it; our connection hears of both only when it
        // asks. The mask is our connection's own; the owner's stays as it is.
        XSelectInput(static_cast<Display*>(display), Window(window),
                     StructureNotifyMask | ExposureMask);
        XSync(static_cast<Display*>(display), False);
    }
}

void note_destroyed(unsigned long window) {
    if (window && window == g_window) g_lost = true;
}

bool window_lost() {
    return g_lost;
}

void clear_window(void* display, unsigned long window) {
    if (!display) return;
    XClearWindow(static_cast<Display*>(display), Window(window));
}

void sync(void* display) {
    if (display) XSync(static_cast<Display*>(display), False);
}

void unwatch() {
    g_window = 0;
}

}  // namespace pc::x11
