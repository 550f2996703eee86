// SPDX-License-Identifier: MIT
// The window's life (sdl_window.h).

#include "platform/hosts/window/sdl_window.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/devices/bios_keys.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/window/wayland_link.h"
#include "platform/hosts/window/x11_link.h"
#include "platform/machine/options.h"

namespace pc {

namespace {
// The height a compositor or its client's decorations take for a title bar.
constexpr int kTitleBar = 48;
}  // namespace

SdlWindow::SdlWindow(const Options& options, const std::string& program)
    : options_(options), program_(program) {}

SdlWindow::~SdlWindow() {
    close();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::start_video(std::string& error) {
    // Without a display SDL would fall back to a console or off-screen
    // driver nobody can see; say so instead. SDL_VIDEODRIVER still chooses
    // a driver on purpose.
    bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!display_named(options_) && !chosen) {
        error = "DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    // A DISPLAY that names no server that answers is no display: SDL would
    // go on to other drivers and run where nobody sees it.
    if (!chosen && x11::display_is_x()) {
        if (!x11::display_reachable(error)) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else if (!chosen && wayland::display_is_wayland()) {
        if (!wayland::display_usable(error)) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The server was reachable a moment ago (checked before): a refusal now
    // is passing (the server still letting a client go), so try again once.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Delay(200);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
    }
    video_ = true;
    return true;
}

// The window a screen saver gave us: --window-id, or XSCREENSAVER_WINDOW as
// the screen saver sets it for its hacks. 0 for none.
uint64_t SdlWindow::host_window_id() const {
    uint64_t id = 0;
    if (!options_.window_id.empty() && parse_window_id(options_.window_id, id)) return id;
    if (const char* env = std::getenv("XSCREENSAVER_WINDOW")) {
        if (*env && parse_window_id(env, id)) return id;
        if (*env)
            std::fprintf(
                stderr, "%s: XSCREENSAVER_WINDOW=%s is no window id; %s\n", program_.c_str(), env,
                options_.root ? "drawing on the root window" : "opening a window of its own");
    }
    return 0;
}

bool SdlWindow::open_host_window(uint64_t id, std::string& error) {
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(id)));
    if (!window_) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
        error = std::string("cannot draw into window ") + hex + ": " + SDL_GetError();
        return false;
    }
    host_window_ = true;
    return true;
}

// 320 x 240 times --scale, or the largest whole times (up to 6) that fits
// the usable screen: on X, leaving a tenth of it free for the window
// manager's frame; on Wayland, whose compositors tell a client nothing of
// their panels (SDL gives the whole output), with room for a title bar.
bool SdlWindow::open_own_window(std::string& error) {
    int scale = options_.scale;
    if (scale <= 0) {
        SDL_Rect usable;
        scale = 3;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            bool wayland = driver && std::strcmp(driver, "wayland") == 0;
            int w = wayland ? usable.w : usable.w * 9 / 10;
            int h = wayland ? usable.h - kTitleBar : usable.h * 9 / 10;
            scale = 1;
            while (320 * (scale + 1) <= w && 240 * (scale + 1) <= h && scale < 6) ++scale;
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string title = "mode13 - " + program_;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               320 * scale, 240 * scale, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_StartTextInput();
    full_screen_ = options_.fullscreen;
    return true;
}

bool SdlWindow::open(std::string& error) {
    if (uint64_t id = host_window_id()) return open_host_window(id, error);
    if (options_.root) {
        if (!x11::root_window(root_, error) || !open_host_window(root_, error)) root_ = 0;
        return root_ != 0;
    }
    return open_own_window(error);
}

void SdlWindow::watch_connection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    x_display_ = info.info.x11.display;
    x11::watch(x_display_, info.info.x11.window, host_window_, program_.c_str(), options_.verbose);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void SdlWindow::show() {
    if (host_window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlWindow::close() {
    if (window_) {
        // A window we were given stays; SDL only lets go of it.
        if (!host_window_) SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        // The root window shows its own background again, not our last frame.
        if (root_) x11::clear_window(x_display_, root_);
        // Errors about a window that is gone arrive now, while our handler
        // still takes them.
        x11::sync(x_display_);
        x11::unwatch();
    }
    window_ = nullptr;
    x_display_ = nullptr;
    host_window_ = false;
    root_ = 0;
    lost_ = false;
    if (video_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
}

bool SdlWindow::toggle_full_screen() {
    if (host_window_) return false;
    full_screen_ = !full_screen_;
    SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return true;
}

void SdlWindow::on_close(InputSink& sink) {
    sink.key(bios_key::kEsc);
    closed_ = true;
}

void SdlWindow::on_quit(InputSink& sink) {
    if (!closed_) sink.key(bios_key::kEsc);
}

void SdlWindow::on_x_event(const SDL_SysWMEvent& e) {
    if (e.msg && e.msg->subsystem == SDL_SYSWM_X11 && e.msg->msg.x11.event.type == DestroyNotify)
        x11::note_destroyed(e.msg->msg.x11.event.xdestroywindow.window);
}

bool SdlWindow::gone(InputSink& sink) {
    if (window_ && !lost_ && x11::window_lost()) {
        lost_ = true;
        if (options_.verbose)
            std::fprintf(stderr, "%s: the window was destroyed\n", program_.c_str());
    }
    if (!lost_) return false;
    uint64_t now = SDL_GetTicks64();
    if (now >= next_lost_esc_ms_) {
        sink.key(bios_key::kEsc);
        next_lost_esc_ms_ = now + 250;
    }
    return true;
}

}  // namespace pc
