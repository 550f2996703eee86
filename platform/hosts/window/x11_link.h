// SPDX-License-Identifier: MIT
#pragma once
// The window's X connection seen from our side: whether DISPLAY answers at
// all, whether a host window we are told to draw into exists, and what
// happens when the connection or the window goes away while we draw (SDL
// opens the connection; Xlib's default handlers would dump and exit from
// inside the library, or leave the process spinning).

#include <string>

namespace pc {

struct Options;

namespace x11 {

// DISPLAY is set (the window would go to an X server).
bool display_is_x();
// The X server DISPLAY names answers; false with the reason.
bool display_reachable(std::string& why);
// At start: the host window of --window-id (or XSCREENSAVER_WINDOW) exists
// when a display answers. False with the one-line reason.
bool check_host_window(const Options& options, std::string& error);
// The root window of DISPLAY's default screen (-root); false with the
// reason where DISPLAY names no X server that answers.
bool root_window(unsigned long& id, std::string& why);

// Watches the connection SDL made (`display`) and our window on it: when the
// connection breaks the terminal is restored, "PROGRAM: the display went
// away" is written and the process ends with status 3; an X error about the
// window marks it lost, and other X errors are ignored (said with
// `verbose`). For a host window, also asks for its size changes and its end.
void watch(void* display, unsigned long window, bool host_window, const char* program,
           bool verbose);
// The window was destroyed under us (a DestroyNotify, an error about it).
void note_destroyed(unsigned long window);
bool window_lost();
// Asks for the window's own background over all of it (sync() sends it).
void clear_window(void* display, unsigned long window);
// Waits for the server to have handled every request, so that errors about
// a window just destroyed reach our handler and not a later one.
void sync(void* display);
// No window watched any more (the connection may still be).
void unwatch();

}  // namespace x11
}  // namespace pc
