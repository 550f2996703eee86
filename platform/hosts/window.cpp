// The SDL2 window: the 320 x 200 frame laid out as window_layout.h says
// (4:3 with even rows by default), keys as BIOS key words and the mouse to
// the machine's input, closing the window as Esc.
//
// Two ways to put the picture on the screen, chosen at start:
//   surface   our own scaling into the window's surface with the rows that
//             changed sent to the X server: where there is no GPU, a software
//             GL would cost many times more for the same picture.
//   renderer  SDL's accelerated renderer: the frame as a texture, scaled by
//             whole steps into a target texture and from there blended to
//             the window's size by the GPU.

#include <SDL.h>
#include <SDL_syswm.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/devices/bios_keys.h"
#include "platform/devices/cp437.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/window/scaler.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/x11_link.h"
#include "platform/machine/options.h"
#include "platform/output/image_out.h"

namespace pc {

namespace {

double now_seconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// The GL renderer's name is one of Mesa's software rasterisers.
bool software_gl(const char* name) {
    if (!name) return true;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// Whether a GPU would scale the picture: false where the machine has no GPU
// device at all (GL is then not even loaded, which saves its memory and its
// start-up), or where the GL that a window gets is a software one. `why`
// says what was found.
bool gpu_present(std::string& why) {
    glob_t g{};
    bool devices = glob("/dev/dri/card*", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    if (!devices) {
        why = "no GPU device in /dev/dri";
        return false;
    }
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        why = std::string("no GL window: ") + SDL_GetError();
        return false;
    }
    bool gpu = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name =
            get ? reinterpret_cast<const char*>(get(0x1F01 /* GL_RENDERER */)) : nullptr;
        why = std::string("GL renderer ") + (name ? name : "unknown");
        gpu = !software_gl(name);
        if (!gpu) why = "software " + why;
        SDL_GL_DeleteContext(context);
    } else {
        why = std::string("no GL context: ") + SDL_GetError();
    }
    SDL_DestroyWindow(probe);
    return gpu;
}

const char* fit_name(PictureFit f) {
    return f == PictureFit::Integer ? "integer" : f == PictureFit::Stretch ? "stretch" : "fit";
}

class WindowDisplay : public Display {
  public:
    WindowDisplay(const Options& o, const std::string& program) : options_(o), program_(program) {}
    ~WindowDisplay() override {
        close();
        if (sdl_video_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdl_video_ = false;
        }
    }

    bool open(std::string& error) override {
        if (!window_ && !open_window(error)) return false;
        if (!foreign_) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
        }
        // The first motion report after the window appears or takes focus
        // is where the pointer happened to be, not a movement.
        ignore_motion_ = true;
        last_motion_ = fullscreen_ ? -1e9 : now_seconds();
        return true;
    }

    void present(const Frame& frame) override {
        if (!window_ || lost_) return;
        // An unchanged frame is already on the screen, unless the window's
        // size changed under it (a host window resized by its owner).
        bool same = frame_ == &frame && frame.serial == shown_serial_;
        if (same && !size_changed()) return;
        frame_ = &frame;
        shown_serial_ = frame.serial;
        draw(false);
    }

    void pump(InputSink& sink) override {
        SDL_Event e;
        closed_ = false;
        while (SDL_PollEvent(&e)) handle(e, sink);
        if (window_ && !lost_ && x11::window_lost()) {
            // Another client destroyed the window: the program ends as if
            // the window had been closed.
            lost_ = true;
            if (options_.verbose)
                std::fprintf(stderr, "%s: the window was destroyed\n", program_.c_str());
        }
        double now = now_seconds();
        if (lost_) {
            // Esc until the program leaves the picture: a closing box that
            // waits for a key must not wait for ever on a window that is gone.
            if (now - last_lost_esc_ >= 0.25) {
                sink.key(bios_key::kEsc);
                last_lost_esc_ = now;
            }
            return;
        }
        update_pointer(now);
    }

    bool init(std::string& error) {
        // Without a display SDL would fall back to a console or off-screen
        // driver nobody can see; say so instead. SDL_VIDEODRIVER still
        // chooses a driver on purpose.
        bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
        if (!display_named(options_) && !chosen) {
            error = "DISPLAY and WAYLAND_DISPLAY are not set";
            return false;
        }
        // A DISPLAY that names no server that answers is no display: SDL
        // would go on to other drivers and run where nobody sees it.
        if (!chosen && x11::display_is_x()) {
            if (!x11::display_reachable(error)) return false;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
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
        sdl_video_ = true;
        return true;
    }

  private:
    // The window a screen saver gave us: --window-id, or XSCREENSAVER_WINDOW
    // as the screen saver sets it for its hacks. 0 for none.
    uint64_t host_window_id() const {
        uint64_t id = 0;
        if (!options_.window_id.empty() && parse_window_id(options_.window_id, id)) return id;
        if (const char* env = std::getenv("XSCREENSAVER_WINDOW")) {
            if (*env && parse_window_id(env, id)) return id;
            if (*env)
                std::fprintf(stderr,
                             "%s: XSCREENSAVER_WINDOW=%s is no window id; opening a "
                             "window of its own\n",
                             program_.c_str(), env);
        }
        return 0;
    }

    // Draws into a window another program made, at whatever size it has,
    // with the pointer hidden over it.
    bool open_foreign(uint64_t id, std::string& error) {
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(id)));
        if (!window_) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
            error = std::string("cannot draw into window ") + hex + ": " + SDL_GetError();
            return false;
        }
        foreign_ = true;
        SDL_ShowCursor(SDL_DISABLE);
        return true;
    }

    bool open_window(std::string& error) {
        if (uint64_t id = host_window_id()) {
            if (!open_foreign(id, error)) return false;
        } else {
            int scale = options_.scale;
            if (scale <= 0) {
                SDL_Rect usable;
                scale = 3;
                if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
                    scale = 1;
                    while (320 * (scale + 1) <= usable.w * 9 / 10 &&
                           240 * (scale + 1) <= usable.h * 9 / 10 && scale < 6)
                        ++scale;
                }
            }
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
            if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            std::string title = "mode13 - " + program_;
            window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
            if (!window_) {
                error = std::string("cannot open a window: ") + SDL_GetError();
                return false;
            }
            SDL_SetWindowMinimumSize(window_, 320, 240);
            SDL_StartTextInput();
            fullscreen_ = options_.fullscreen;
        }
        choose_path();
        // After the path: a renderer may have made the window anew.
        watch_connection();
        frame_ = nullptr;
        draw(true);
        return true;
    }

    // Our handlers for the X connection under the window (x11_link.h), and
    // the X events that SDL does not act on (a host window destroyed).
    void watch_connection() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
        x_display_ = info.info.x11.display;
        x_window_ = info.info.x11.window;
        x11::watch(x_display_, x_window_, foreign_, program_.c_str(), options_.verbose);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    void choose_path() {
        std::string why;
        bool surface = true;
        if (options_.present == PresentPath::Renderer) {
            surface = false;
            why = "asked for with --present=renderer";
        } else if (options_.present == PresentPath::Surface) {
            why = "asked for with --present=surface";
        } else {
            surface = !gpu_present(why);
        }
        if (!surface && !make_renderer()) {
            why += std::string("; no renderer: ") + SDL_GetError();
            surface = true;
        }
        if (surface) {
            // SDL would otherwise put the surface on a renderer of its own.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            SDL_Surface* s = SDL_GetWindowSurface(window_);
            if (!s || s->format->BytesPerPixel != 4) {
                why += "; the window surface is not 32-bit";
                surface = false;
                if (!make_renderer()) renderer_ = nullptr;
            }
        }
        surface_ = surface;
        if (options_.verbose) {
            std::string how = "window surface, scaled here";
            if (!surface_) {
                SDL_RendererInfo info{};
                if (renderer_) SDL_GetRendererInfo(renderer_, &info);
                how = std::string("renderer ") + (info.name ? info.name : "none");
            }
            std::fprintf(stderr, "%s: present: %s (%s)\n", program_.c_str(), how.c_str(),
                         why.c_str());
        }
    }

    bool make_renderer() {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) return false;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
        return texture_ != nullptr;
    }

  public:
    void close() override {
        if (step_texture_) SDL_DestroyTexture(step_texture_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            // A window we were given stays; SDL only lets go of it.
            if (!foreign_) SDL_StopTextInput();
            SDL_DestroyWindow(window_);
            // Errors about a window that is gone arrive now, while our
            // handler still takes them.
            x11::sync(x_display_);
            x11::unwatch();
        }
        if (foreign_ || !pointer_shown_) SDL_ShowCursor(SDL_ENABLE);
        pointer_shown_ = true;
        foreign_ = false;
        step_texture_ = nullptr;
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        x_display_ = nullptr;
        x_window_ = 0;
        lost_ = false;
        // Let the window manager see the window go before the terminal text.
        if (sdl_video_) pump_discard();
    }

  private:
    void pump_discard() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    // The size the picture is laid out for is no longer the window's.
    bool size_changed() {
        int w = 0, h = 0;
        if (surface_) {
            SDL_GetWindowSize(window_, &w, &h);
        } else if (renderer_) {
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        }
        return w != laid_w_ || h != laid_h_;
    }

    void relayout(int w, int h) {
        laid_w_ = w;
        laid_h_ = h;
        layout_ = picture_layout(w, h, options_.fit);
        if (options_.verbose) {
            const PictureRect& r = layout_.rect;
            std::fprintf(stderr,
                         "%s: picture %dx%d at %d,%d in a %dx%d window (%s: source pixels "
                         "%.3g x %.3g)\n",
                         program_.c_str(), r.w, r.h, r.x, r.y, w, h, fit_name(options_.fit),
                         r.w / 320.0, r.h / 200.0);
        }
    }

    static const Frame& black() {
        static const Frame kBlack{};
        return kBlack;
    }

    void draw(bool all) {
        if (!window_ || lost_) return;
        if (surface_)
            draw_surface(all);
        else
            draw_renderer();
    }

    void draw_surface(bool all) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || s->format->BytesPerPixel != 4) return;
        if (s != surface_seen_ || s->w != laid_w_ || s->h != laid_h_) {
            relayout(s->w, s->h);
            const SDL_PixelFormat* f = s->format;
            scaler_.configure(layout_, s->w, s->h, f->Rshift, f->Gshift, f->Bshift);
            surface_seen_ = s;
            all = true;
        }
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        changed_.clear();
        scaler_.draw(frame_ ? *frame_ : black(), static_cast<uint32_t*>(s->pixels), s->pitch, all,
                     changed_);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (changed_.empty()) return;
        rects_.clear();
        for (const PictureRect& r : changed_) rects_.push_back({r.x, r.y, r.w, r.h});
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }

    void draw_renderer() {
        if (!renderer_ || !texture_) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            const Frame& f = frame_ ? *frame_ : black();
            uint32_t lut[256];
            palette_argb32(f.dac, lut);
            for (int y = 0; y < kScreenH; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                const uint8_t* src = f.pixels + y * kScreenW;
                for (int x = 0; x < kScreenW; ++x) row[x] = lut[src[x]];
            }
            SDL_UnlockTexture(texture_);
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (w != laid_w_ || h != laid_h_) {
            relayout(w, h);
            if (step_texture_) SDL_DestroyTexture(step_texture_);
            step_texture_ = nullptr;
            // Whole steps by nearest pixels into a texture of their own,
            // then the GPU blends the last step: rows stay even.
            if ((layout_.blend_x || layout_.blend_y) && SDL_RenderTargetSupported(renderer_)) {
                step_texture_ =
                    SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kScreenW * layout_.step_x, kScreenH * layout_.step_y);
                if (step_texture_) SDL_SetTextureScaleMode(step_texture_, SDL_ScaleModeLinear);
            }
        }
        const PictureRect& r = layout_.rect;
        SDL_Rect dst{r.x, r.y, r.w, r.h};
        SDL_Texture* source = texture_;
        if (step_texture_ && SDL_SetRenderTarget(renderer_, step_texture_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            source = step_texture_;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, source, nullptr, &dst);
        SDL_RenderPresent(renderer_);
    }

    // PROGRAM-YYYYMMDD-HHMMSS-N.png in --out, N the first number not taken,
    // so that several presses in one second keep every picture.
    void screenshot() {
        if (!frame_) return;
        char stamp[32];
        std::time_t t = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        std::string path;
        struct stat st;
        for (int n = 1;; ++n) {
            path =
                options_.out_dir + "/" + program_ + "-" + stamp + "-" + std::to_string(n) + ".png";
            if (lstat(path.c_str(), &st) != 0) break;
        }
        std::string error;
        if (write_png(path, frame_->pixels, frame_->dac, &error))
            std::fprintf(stderr, "%s: screenshot saved as %s\n", program_.c_str(), path.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", program_.c_str(), error.c_str());
    }

    void toggle_fullscreen() {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        ignore_motion_ = true;
        // Full screen hides the pointer at once; back in a window it shows
        // until it rests.
        last_motion_ = fullscreen_ ? -1e9 : now_seconds();
    }

    // The pointer over the picture shows while the mouse moves and hides
    // after 2 s at rest, at once on entering full screen. Over a host
    // window it is always hidden.
    void update_pointer(double now) {
        if (foreign_) return;
        bool show = now - last_motion_ < 2.0;
        if (show == pointer_shown_) return;
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        pointer_shown_ = show;
    }

    static uint16_t extended_word(SDL_Keycode k) {
        using namespace bios_key;
        switch (k) {
            case SDLK_UP:
                return kUp;
            case SDLK_DOWN:
                return kDown;
            case SDLK_LEFT:
                return kLeft;
            case SDLK_RIGHT:
                return kRight;
            case SDLK_HOME:
                return kHome;
            case SDLK_END:
                return kEnd;
            case SDLK_PAGEUP:
                return kPgUp;
            case SDLK_PAGEDOWN:
                return kPgDn;
            case SDLK_INSERT:
                return kInsert;
            case SDLK_DELETE:
                return kDelete;
            default:
                break;
        }
        if (k >= SDLK_F1 && k <= SDLK_F10) return function_key(1 + int(k - SDLK_F1));
        return 0;
    }

    void handle(const SDL_Event& e, InputSink& sink) {
        switch (e.type) {
            case SDL_QUIT:
                // Closing the last window brings a quit request of its own
                // right behind the close: one Esc for the two.
                if (!closed_) sink.key(bios_key::kEsc);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    sink.key(bios_key::kEsc);
                    closed_ = true;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_ENTER ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    ignore_motion_ = true;
                // Uncovered or resized: the whole picture again, fitted to
                // the size the window has now.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    draw(true);
                break;
            case SDL_SYSWMEVENT:
                if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                    e.syswm.msg->msg.x11.event.type == DestroyNotify)
                    x11::note_destroyed(e.syswm.msg->msg.x11.event.xdestroywindow.window);
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode k = e.key.keysym.sym;
                Uint16 mod = e.key.keysym.mod;
                if ((k == SDLK_RETURN && (mod & KMOD_ALT)) || k == SDLK_F11) {
                    if (!e.key.repeat && !foreign_) toggle_fullscreen();
                    break;
                }
                if (k == SDLK_PAUSE) {
                    if (!e.key.repeat) sink.pause();
                    break;
                }
                if (k == SDLK_F12) {
                    if (!e.key.repeat) screenshot();
                    break;
                }
                if (uint16_t w = extended_word(k)) {
                    sink.key(w);
                } else if (k == SDLK_ESCAPE) {
                    sink.key(bios_key::kEsc);
                } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                    sink.key(bios_key::kEnter);
                } else if (k == SDLK_BACKSPACE) {
                    sink.key(bios_key::kBackspace);
                } else if (k == SDLK_TAB) {
                    sink.key(bios_key::kTab);
                } else if ((mod & KMOD_CTRL) && k >= SDLK_a && k <= SDLK_z) {
                    sink.key(uint16_t(k - SDLK_a + 1));
                } else if ((mod & KMOD_ALT) && k < 0x80) {
                    // Alt with a letter or digit is an extended key; its text
                    // does not come as typed text.
                    if (uint16_t w = bios_key::with_alt(char32_t(k))) sink.key(w);
                }
                break;
            }
            case SDL_TEXTINPUT: {
                // Typed characters arrive as UTF-8 text, so "+" is "+" on
                // every keyboard layout.
                const char* text = e.text.text;
                size_t n = std::strlen(text);
                // Alt combinations come as keys of their own.
                if (SDL_GetModState() & KMOD_ALT) break;
                for (size_t i = 0; i < n;) {
                    char32_t cp = 0;
                    size_t len = utf8_decode(text + i, n - i, cp);
                    if (len == 0) break;
                    i += len;
                    if (uint16_t w = bios_key::for_char(cp)) sink.key(w);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (ignore_motion_) {
                    ignore_motion_ = false;
                    break;
                }
                if (e.motion.xrel || e.motion.yrel) {
                    sink.mouse_motion(e.motion.xrel, e.motion.yrel);
                    last_motion_ = now_seconds();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_MIDDLE ? 1
                        : e.button.button == SDL_BUTTON_RIGHT  ? 2
                                                               : -1;
                if (b >= 0) sink.mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            default:
                break;
        }
    }

    const Options& options_;
    std::string program_;
    bool sdl_video_ = false;
    SDL_Window* window_ = nullptr;
    bool surface_ = true;  // the surface path, else the renderer
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;       // the frame, 320 x 200
    SDL_Texture* step_texture_ = nullptr;  // the frame in whole steps
    SDL_Surface* surface_seen_ = nullptr;  // the window surface laid out for
    PictureScaler scaler_;
    PictureLayout layout_;
    int laid_w_ = -1, laid_h_ = -1;  // the window size layout_ is for
    std::vector<PictureRect> changed_;
    std::vector<SDL_Rect> rects_;
    void* x_display_ = nullptr;  // SDL's X connection, when it is X
    unsigned long x_window_ = 0;
    bool fullscreen_ = false;
    bool foreign_ = false;  // the window is another program's
    bool lost_ = false;     // destroyed by another client
    double last_lost_esc_ = -1e9;
    bool ignore_motion_ = true;
    double last_motion_ = 0;  // when the mouse last moved (now_seconds)
    bool pointer_shown_ = true;
    bool closed_ = false;           // this pump saw the window's close button
    const Frame* frame_ = nullptr;  // the frame on show
    uint64_t shown_serial_ = 0;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const Options& options, const std::string& program,
                                             std::string& error) {
    auto w = std::make_unique<WindowDisplay>(options, program);
    if (!w->init(error)) return nullptr;
    return w;
}

}  // namespace pc
