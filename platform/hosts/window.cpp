// The SDL2 window: the 320 x 200 frame shown at 4:3 like a CRT, integer
// scaled where it fits and letterboxed otherwise; keys as BIOS key words and
// the mouse to the machine's input, closing the window as Esc.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/devices/bios_keys.h"
#include "platform/devices/cp437.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/window_layout.h"
#include "platform/machine/options.h"
#include "platform/output/image_out.h"

namespace pc {

namespace {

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
        return true;
    }

    void present(const Frame& frame) override {
        if (!window_) return;
        // An unchanged frame is already on the screen.
        if (frame_ == &frame && frame.serial == shown_serial_) return;
        frame_ = &frame;
        shown_serial_ = frame.serial;
        draw();
    }

    void pump(InputSink& sink) override {
        SDL_Event e;
        closed_ = false;
        while (SDL_PollEvent(&e)) handle(e, sink);
    }

    bool init(std::string& error) {
        // Without a display SDL would fall back to a console or off-screen
        // driver nobody can see; say so instead. SDL_VIDEODRIVER still
        // chooses a driver on purpose.
        if (!display_named(options_) && !std::getenv("SDL_VIDEODRIVER")) {
            error = "DISPLAY and WAYLAND_DISPLAY are not set";
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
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
            make_renderer();
            return true;
        }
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
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        std::string title = "mode13 - " + program_;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   320 * scale, 240 * scale, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 320, 240);
        make_renderer();
        return true;
    }

    void make_renderer() {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
        if (!foreign_) SDL_StartTextInput();
        fullscreen_ = options_.fullscreen && !foreign_;
        frame_ = nullptr;
        draw();
    }

  public:
    void close() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            // A window we were given stays; SDL only lets go of it.
            if (!foreign_) SDL_StopTextInput();
            SDL_DestroyWindow(window_);
        }
        if (foreign_) SDL_ShowCursor(SDL_ENABLE);
        foreign_ = false;
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        // Let the window manager see the window go before the terminal text.
        if (sdl_video_) pump_discard();
    }

  private:
    void pump_discard() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    void draw() {
        if (!renderer_ || !texture_) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            // Until the first frame the picture is black.
            static const Frame kBlack{};
            const Frame& f = frame_ ? *frame_ : kBlack;
            uint32_t lut[256];
            palette_argb32(f.dac, lut);
            for (int y = 0; y < kScreenH; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                const uint8_t* src = f.pixels + y * kScreenW;
                for (int x = 0; x < kScreenW; ++x) row[x] = lut[src[x]];
            }
            SDL_UnlockTexture(texture_);
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // A screen saver's window is filled edge to edge at 4:3.
        PictureRect r = window_picture_rect(w, h, !foreign_);
        SDL_Rect dst{r.x, r.y, r.w, r.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
    }

    void screenshot() {
        char stamp[32];
        std::time_t t = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        std::string path = options_.out_dir + "/" + program_ + "-" + stamp + ".png";
        if (!frame_) return;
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
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    draw();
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
                if (e.motion.xrel || e.motion.yrel) sink.mouse_motion(e.motion.xrel, e.motion.yrel);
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
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool fullscreen_ = false;
    bool foreign_ = false;  // the window is another program's
    bool ignore_motion_ = true;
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
