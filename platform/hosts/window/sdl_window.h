// SPDX-License-Identifier: MIT
#pragma once
// The window's life: SDL's video started, the window opened (our own, or a
// screen saver's given by id, drawn into at whatever size it has), shown,
// in and out of full screen, watched on its X connection, closed; closing
// it acts as Esc, and so does its loss to another client until the program
// leaves the picture.

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/hosts/host.h"

namespace pc {

class SdlWindow {
  public:
    SdlWindow(const Options& options, const std::string& program);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // SDL's video on the display the environment names; false with the
    // reason where there is none that answers.
    bool start_video(std::string& error);
    // Our own window (hidden until shown), the host window, or with -root
    // the screen's root window.
    bool open(std::string& error);
    // Our handlers on the X connection under the window (x11_link.h), and
    // the X events SDL does not act on; after anything that may make the
    // window anew (a renderer).
    void watch_connection();
    void show();
    // Lets go of the window, and lets the window manager see it go before
    // the terminal's text comes.
    void close();

    // Full screen on or off; false where the window is not ours to change.
    bool toggle_full_screen();

    // A new pump: a close seen before it was answered.
    void begin_pump() { closed_ = false; }
    // The close button, and the quit request that closing the last window
    // brings right behind it: one Esc for the two.
    void on_close(InputSink& sink);
    void on_quit(InputSink& sink);
    void on_x_event(const SDL_SysWMEvent& e);
    // Destroyed by another client: true, and Esc every 0.25 s, so that a
    // closing box that waits for a key does not wait for ever.
    bool gone(InputSink& sink);

    SDL_Window* sdl() const { return window_; }
    bool is_open() const { return window_ != nullptr; }
    bool lost() const { return lost_; }
    bool host_window() const { return host_window_; }
    bool full_screen() const { return full_screen_; }

  private:
    uint64_t host_window_id() const;
    bool open_host_window(uint64_t id, std::string& error);
    bool open_own_window(std::string& error);

    const Options& options_;
    std::string program_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    void* x_display_ = nullptr;  // SDL's X connection, when it is X
    bool host_window_ = false;   // the window is another program's
    unsigned long root_ = 0;     // or the screen's root window (-root)
    bool full_screen_ = false;
    bool closed_ = false;            // this pump saw the close button
    bool lost_ = false;              // destroyed by another client
    uint64_t next_lost_esc_ms_ = 0;  // SDL_GetTicks64
};

}  // namespace pc
