// SPDX-License-Identifier: MIT
// The window as the live host's display (live_host.h): each frame to the
// presenter, laid out for the window's size as layout.h says (4:3 with even
// rows by default), and each SDL event to the part that deals with it: the
// window's life (sdl_window.h), the keys (sdl_keys.h, through the rules
// every host shares), the mouse and pointer (pointer.h).

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "platform/hosts/keys.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/pointer.h"
#include "platform/hosts/window/present_path.h"
#include "platform/hosts/window/screenshot.h"
#include "platform/hosts/window/sdl_keys.h"
#include "platform/hosts/window/sdl_window.h"
#include "platform/machine/options.h"

namespace pc {

namespace {

const char* fit_name(PictureFit f) {
    return f == PictureFit::Integer ? "integer" : f == PictureFit::Stretch ? "stretch" : "fit";
}

class WindowDisplay : public Display {
  public:
    WindowDisplay(const Options& o, const std::string& program)
        : options_(o), program_(program), window_(o, program) {}
    ~WindowDisplay() override { close(); }

    bool start(std::string& error) { return window_.start_video(error); }

    bool open(std::string& error) override {
        if (!window_.is_open()) {
            if (!window_.open(error)) return false;
            pointer_.attach(window_.host_window());
            presenter_ = choose_presenter(window_.sdl(), options_, program_);
            window_.watch_connection();
            frame_ = nullptr;
            redraw();
        }
        window_.show();
        pointer_.restart(window_.full_screen());
        return true;
    }

    void close() override {
        presenter_.reset();
        window_.close();
        pointer_.detach();
    }

    void present(const Frame& frame) override {
        if (!presenter_ || window_.lost()) return;
        // An unchanged frame is already on the screen, unless the window's
        // size changed under it (a host window resized by its owner).
        bool same = frame_ == &frame && frame.serial == shown_serial_;
        if (!fit() && same) return;
        frame_ = &frame;
        shown_serial_ = frame.serial;
        presenter_->draw(frame);
    }

    void pump(InputSink& sink) override {
        window_.begin_pump();
        SDL_Event e;
        while (SDL_PollEvent(&e)) dispatch(e, sink);
        if (window_.gone(sink)) return;
        pointer_.update();
    }

  private:
    void dispatch(const SDL_Event& e, InputSink& sink) {
        switch (e.type) {
            case SDL_QUIT:
                window_.on_quit(sink);
                break;
            case SDL_WINDOWEVENT:
                window_event(e.window, sink);
                break;
            case SDL_SYSWMEVENT:
                window_.on_x_event(e.syswm);
                break;
            case SDL_KEYDOWN:
                act(translate_key(e.key), sink);
                break;
            case SDL_TEXTINPUT:
                translate_text(e.text, [&](const keys::Translation& t) { act(t, sink); });
                break;
            case SDL_MOUSEMOTION:
                pointer_.motion(e.motion, sink);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                pointer_.button(e.button, sink);
                break;
            default:
                break;
        }
    }

    void window_event(const SDL_WindowEvent& e, InputSink& sink) {
        switch (e.event) {
            case SDL_WINDOWEVENT_CLOSE:
                window_.on_close(sink);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_ENTER:
            case SDL_WINDOWEVENT_SHOWN:
                pointer_.ignore_next();
                break;
            // Uncovered or resized: the whole picture again, fitted to the
            // size the window has now.
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                redraw();
                break;
            default:
                break;
        }
    }

    // A key as the rules every host shares made it.
    void act(const keys::Translation& t, InputSink& sink) {
        switch (t.action) {
            case keys::Action::Key:
                sink.key(t.word);
                break;
            case keys::Action::Pause:
                sink.pause();
                break;
            case keys::Action::Record:
                sink.record();
                break;
            case keys::Action::FullScreen:
                if (window_.toggle_full_screen()) pointer_.restart(window_.full_screen());
                break;
            case keys::Action::Screenshot:
                if (frame_) save_screenshot(*frame_, options_.out_dir, program_);
                break;
            case keys::Action::None:
                break;
        }
    }

    // Lays the picture out again when what it is drawn into changed; true
    // when it did.
    bool fit() {
        int w = 0, h = 0;
        if (!presenter_->drawable_changed(w, h)) return false;
        PictureLayout layout = picture_layout(w, h, options_.fit);
        if (options_.verbose) {
            const PictureRect& r = layout.rect;
            std::fprintf(stderr,
                         "%s: picture %dx%d at %d,%d in a %dx%d window (%s: source pixels "
                         "%.3g x %.3g)\n",
                         program_.c_str(), r.w, r.h, r.x, r.y, w, h, fit_name(options_.fit),
                         r.w / 320.0, r.h / 200.0);
        }
        presenter_->set_up(layout);
        return true;
    }

    // The frame on show (black before the first), all of it.
    void redraw() {
        static const Frame kBlack{};
        if (!presenter_ || window_.lost()) return;
        fit();
        presenter_->redraw(frame_ ? *frame_ : kBlack);
    }

    const Options& options_;
    std::string program_;
    SdlWindow window_;
    Pointer pointer_;
    std::unique_ptr<Presenter> presenter_;
    const Frame* frame_ = nullptr;  // the frame on show
    uint64_t shown_serial_ = 0;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const Options& options, const std::string& program,
                                             std::string& error) {
    auto w = std::make_unique<WindowDisplay>(options, program);
    if (!w->start(error)) return nullptr;
    return w;
}

}  // namespace pc
