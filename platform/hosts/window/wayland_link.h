// SPDX-License-Identifier: MIT
#pragma once
// The window's Wayland compositor seen from our side, before SDL meets it:
// SDL's Wayland driver waits for ever on a compositor that does not answer
// and crashes on one that has no seat (a headless compositor, with no
// keyboard or pointer to give a window). Asked here first, with a bounded
// wait, so that such a compositor is one line, as an X server that does not
// answer is.

#include <string>

namespace pc::wayland {

// WAYLAND_DISPLAY is set and DISPLAY is not: the window would go to a
// Wayland compositor.
bool display_is_wayland();
// The compositor WAYLAND_DISPLAY names answers within a second and offers
// what a window needs (surfaces, a desktop shell, a seat); false with the
// reason.
bool display_usable(std::string& why);

}  // namespace pc::wayland
