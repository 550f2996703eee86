// SPDX-License-Identifier: MIT
#pragma once
// The native live host: the program's terminal for its text and its keys in
// text mode, the speaker through the sound card of the host, and the
// picture in a window or in the terminal itself. Which of the two shows the
// picture is chosen when the program first sets mode 0x13.

#include <memory>
#include <string>

#include "platform/hosts/host.h"

namespace pc {

// Where the picture of mode 0x13 is shown.
class Display {
  public:
    virtual ~Display() = default;
    // Mode 0x13 was entered: show the picture. False, with the reason,
    // when it cannot be shown after all.
    virtual bool open(std::string& error) = 0;
    // Back to text mode.
    virtual void close() = 0;
    virtual void present(const Frame& frame) = 0;
    // Keys, mouse and window events while the picture is up.
    virtual void pump(InputSink& sink) = 0;
    // The picture is drawn on the program's terminal.
    virtual bool on_terminal() const { return false; }
};

// The window, when there is a display to open one on; nullptr with the
// reason otherwise.
std::unique_ptr<Display> make_window_display(const Options& options, const std::string& program,
                                             std::string& error);
// The terminal, when standard output is one that can draw.
std::unique_ptr<Display> make_term_display(const Options& options, std::string& error);

// A display server to open a window on is named (DISPLAY, WAYLAND_DISPLAY),
// or a screen saver's window to draw into.
bool display_named(const Options& options);

std::unique_ptr<Host> make_live_host(const Options& options, const std::string& program);

}  // namespace pc
