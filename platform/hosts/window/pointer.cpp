// SPDX-License-Identifier: MIT
// The mouse and the pointer over the window (pointer.h).

#include "platform/hosts/window/pointer.h"

namespace pc {

namespace {

double now_seconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

}  // namespace

void Pointer::attach(bool host_window) {
    host_window_ = host_window;
    if (host_window_) SDL_ShowCursor(SDL_DISABLE);
}

void Pointer::restart(bool full_screen) {
    ignore_motion_ = true;
    // The far-past time makes update() see much more than 2 s at rest, so its next call hides a
    // shown pointer; the current time gives a window two fresh seconds.
    last_motion_ = full_screen ? -1e9 : now_seconds();
}

void Pointer::motion(const SDL_MouseMotionEvent& e, InputSink& sink) {
    // One report is swallowed whole and last_motion_ stays as it was, so it cannot bring back a
    // hidden pointer.
    if (ignore_motion_) {
        ignore_motion_ = false;
        return;
    }
    if (e.xrel || e.yrel) {
        sink.mouse_motion(e.xrel, e.yrel);
        last_motion_ = now_seconds();
    }
}

void Pointer::button(const SDL_MouseButtonEvent& e, InputSink& sink) {
    int b = e.button == SDL_BUTTON_LEFT     ? 0
            : e.button == SDL_BUTTON_MIDDLE ? 1
            : e.button == SDL_BUTTON_RIGHT  ? 2
                                            : -1;
    if (b >= 0) sink.mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
}

void Pointer::update() {
    if (host_window_) return;
    bool show = now_seconds() - last_motion_ < 2.0;
    if (show == shown_) return;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    shown_ = show;
}

void Pointer::detach() {
    // attach() hides the pointer over a host window without clearing shown_, so testing shown_
    // alone would miss that case and leave the cursor hidden.
    if (host_window_ || !shown_) SDL_ShowCursor(SDL_ENABLE);
    shown_ = true;
    host_window_ = false;
}

}  // namespace pc
