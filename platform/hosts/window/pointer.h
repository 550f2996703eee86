// SPDX-License-Identifier: MIT
#pragma once
// The mouse over the window: motion and buttons to the machine's mouse
// driver, and the pointer shown while the mouse moves, hidden after 2 s at
// rest and at once on entering full screen, always hidden over a host
// window.

#include <SDL.h>

#include "platform/hosts/host.h"

namespace pc {

class Pointer {
  public:
    // The window is there (`host_window`: another program's).
    void attach(bool host_window);
    // The window appeared or went into or out of full screen: the first
    // motion report is where the pointer happened to be, not a movement;
    // in full screen the pointer hides at once, in a window it shows until
    // it rests.
    void restart(bool full_screen);
    // Focus or the pointer came back: the next report is no movement either.
    void ignore_next() { ignore_motion_ = true; }

    void motion(const SDL_MouseMotionEvent& e, InputSink& sink);
    void button(const SDL_MouseButtonEvent& e, InputSink& sink);
    // Shows or hides it as the time since the last movement says.
    void update();
    // The window is gone: the pointer as it was before.
    void detach();

  private:
    bool host_window_ = false;
    bool ignore_motion_ = true;
    double last_motion_ = 0;  // when the mouse last moved (seconds)
    bool shown_ = true;
};

}  // namespace pc
