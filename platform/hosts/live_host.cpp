// SPDX-License-Identifier: MIT
#include "platform/hosts/live_host.h"

#include <time.h>

#include <cstdlib>
#include <vector>

#include "platform/hosts/sound/sdl_devices.h"
#include "platform/hosts/sound/speaker.h"
#include "platform/hosts/term/tty_owner.h"
#include "platform/machine/options.h"

namespace pc {

// A variable that is set but empty counts as unset.
bool display_named(const Options& options) {
    auto has_env = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return has_env("DISPLAY") || has_env("WAYLAND_DISPLAY") || has_env("XSCREENSAVER_WINDOW") ||
           !options.window_id.empty();
}

namespace {

// nanosleep wants whole seconds and the rest in nanoseconds: 1.25 becomes 1 and 250000000. The
// time left is not asked for, so a signal can cut the sleep short.
void sleep_seconds(double s) {
    if (s <= 0) return;
    timespec ts;
    ts.tv_sec = time_t(s);
    ts.tv_nsec = long((s - double(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// Joins the display, the terminal and the sound devices behind one Host. The display is made at
// the first enter_graphics() and kept through leave_graphics(), which only closes it; shutdown()
// destroys it. graphics_ tells whether the picture is up, and decides whether present() draws and
// how idle() waits.
class LiveHost : public Host {
  public:
    LiveHost(const Options& options, const std::string& program)
        : options_(options), program_(program) {}

    bool live() const override { return true; }

    bool enter_graphics(std::string& error) override {
        // The choice between window and terminal is made once; later entries reopen the same
        // display. If open() fails, the display is kept and the next entry tries it again.
        if (!display_ && !choose_display(error)) return false;
        if (!display_->open(error)) return false;
        graphics_ = true;
        return true;
    }

    void leave_graphics() override {
        if (display_) display_->close();
        graphics_ = false;
    }

    void present(const Frame& frame) override {
        if (display_ && graphics_) display_->present(frame);
    }

    void pump(InputSink& sink, bool text_mode) override {
        // The caller's text_mode picks the source of the keys here, not graphics_.
        if (!text_mode) {
            if (display_) display_->pump(sink);
            return;
        }
        // In text mode the keys come from the terminal; a mouse report means
        // nothing to a text page.
        events_.clear();
        tty::read_input(events_);
        for (const TermEvent& e : events_)
            if (e.kind == TermEvent::Key) sink.key(e.key);
    }

    void sleep(double seconds) override { sleep_seconds(seconds); }

    void idle(double seconds) override {
        // With the picture up this is a plain sleep; in text mode the wait is on the terminal,
        // where pump() reads its keys.
        if (graphics_)
            sleep_seconds(seconds);
        else
            tty::wait_input(seconds);
    }

    bool input_ended() const override { return tty::input_ended(); }

    void tone(uint32_t hz, double ms) override { speaker_.play(hz, ms); }

    std::unique_ptr<SoundInput> open_sound_input(const SoundSource& source) override {
        return make_sound_input(source, &sound_devices_);
    }

    // The window has it.
    bool record_key() const override { return display_ && !display_->on_terminal(); }

    bool picture_on_terminal() const override {
        return display_ && display_->on_terminal() && tty::picture_is_on();
    }

    void shutdown() override {
        // The display goes first and the terminal is restored last, as the display may be the one
        // drawing on it.
        if (display_) display_->close();
        display_.reset();
        tty::restore();
    }

  private:
    // The window wherever there is a display (or a screen saver's window to
    // draw into); the terminal itself where there is none.
    bool choose_display(std::string& error) {
        BackendKind kind = options_.backend;
        bool terminal = tty::can_draw();
        bool automatic = kind == BackendKind::Auto;
        // Automatic choice: a named display gives the window, even if the terminal can draw; no
        // display and a terminal that can draw gives the terminal; neither gives the window, whose
        // failure is then reported below.
        if (automatic)
            kind = display_named(options_) || !terminal ? BackendKind::Window : BackendKind::Term;
        if (kind == BackendKind::Window) {
            std::string why;
            display_ = make_window_display(options_, program_, why);
            if (display_) return true;
            // A display that cannot be opened (a stale DISPLAY over SSH):
            // the terminal still can show the picture, unless a window was
            // asked for.
            if (!automatic || !terminal || !options_.window_id.empty()) {
                // An automatic choice without a window id gets here only if the terminal cannot
                // draw, so the message adds that reason too, when there is one.
                error = "no display to open a window on (" +
                        (why.empty() ? std::string("unknown reason") : why) + ")";
                // Without a window, the terminal would have been next.
                if (automatic && options_.window_id.empty())
                    error += tty::can_draw_reason().empty() ? std::string()
                                                            : " and " + tty::can_draw_reason();
                return false;
            }
        }
        // Reached when the terminal was chosen outright, or as the fallback after an automatic
        // window failed.
        std::string why;
        display_ = make_term_display(options_, why);
        if (display_) return true;
        error = "cannot draw in the terminal (" + why + ")";
        return false;
    }

    // A reference, not a copy: the caller's Options must outlive the host.
    const Options& options_;
    std::string program_;
    std::unique_ptr<Display> display_;
    bool graphics_ = false;
    SdlSpeaker speaker_;
    SdlSoundDevices sound_devices_;
    std::vector<TermEvent> events_;
};

}  // namespace

std::unique_ptr<Host> make_live_host(const Options& options, const std::string& program) {
    return std::make_unique<LiveHost>(options, program);
}

}  // namespace pc
