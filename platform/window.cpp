// The SDL2 window: the 320 x 200 frame shown at 4:3 like a CRT, integer
// scaled where it fits and letterboxed otherwise; keys to BIOS key words,
// mouse to the mouse driver, closing the window as Esc.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/image_out.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace pc {

namespace {

// Shows frames in an SDL window and turns SDL events into key words and mouse reports. init starts
// SDL video and must succeed before the rest is used; enter_graphics then opens the window and
// leave_graphics closes it, and the pair may repeat. present copies a changed frame into
// last_vram_ and last_dac_, and draw paints from those copies, so exposes, resizes and screenshots
// need nothing from the caller. pump drains the event queue through handle. shutdown undoes it
// all.
class WindowBackend : public Backend {
  public:
    explicit WindowBackend(const Options& o) : options_(o) {}
    // Repeats are harmless here: close() clears its pointers and sdl_video_ guards the quit, so an
    // earlier shutdown() leaves this one little to do.
    ~WindowBackend() override { shutdown(); }

    // Opens a window when there is none; a window of our own that is already open is merely shown
    // and raised. Another program's window is left in its place in the stacking order.
    void enter_graphics() override {
        if (!window_) open();
        if (window_ && !foreign_) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
        }
        // The first motion report after the window appears or takes focus
        // is where the pointer happened to be, not a movement.
        ignore_motion_ = true;
    }

    void leave_graphics() override { close(); }

    // vram must hold kVideoBytes and dac 256 entries. Both are compared, so a palette fade over
    // unchanged pixels still redraws.
    void present(const uint8_t* vram, const uint8_t (*dac)[3]) override {
        if (!window_) return;
        // An unchanged frame is already on the screen.
        if (shown_ && std::memcmp(last_vram_, vram, sizeof last_vram_) == 0 &&
            std::memcmp(last_dac_, dac, sizeof last_dac_) == 0)
            return;
        // Until this is set the comparison above is skipped, so the first frame after a window
        // opens is drawn even if it equals the zeroed buffers.
        shown_ = true;
        std::memcpy(last_vram_, vram, sizeof last_vram_);
        std::memcpy(last_dac_, dac, sizeof last_dac_);
        draw();
    }

    void pump() override {
        SDL_Event e;
        // Cleared per pump, so a close swallows a quit request only when both arrive in the same
        // drain.
        closed_ = false;
        while (SDL_PollEvent(&e)) handle(e);
    }

    void shutdown() override {
        // The window, its renderer and the leftover events need the video subsystem, so they go
        // before it is shut down.
        close();
        if (sdl_video_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdl_video_ = false;
        }
    }

    bool init(std::string& error) {
        // Without a display SDL would fall back to a console or off-screen
        // driver nobody can see; say so instead. SDL_VIDEODRIVER still
        // chooses a driver on purpose.
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A display variable that is set but empty counts as unset, while SDL_VIDEODRIVER counts
        // by its mere presence.
        if ((!x11 || !*x11) && (!wayland || !*wayland) && !std::getenv("SDL_VIDEODRIVER")) {
            error = "DISPLAY and WAYLAND_DISPLAY are not set";
            return false;
        }
        // "0" selects nearest-pixel scaling, which keeps the enlarged pixels sharp. SDL reads the
        // hint when a texture is created, so it has to be set before make_renderer().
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
        // The option wins over the environment; one that does not parse falls through to the
        // variable below. An id of 0 reads as none in open().
        if (!options_.window_id.empty() && parse_window_id(options_.window_id, id)) return id;
        if (const char* env = std::getenv("XSCREENSAVER_WINDOW")) {
            if (*env && parse_window_id(env, id)) return id;
            if (*env)
                std::fprintf(stderr,
                             "%s: XSCREENSAVER_WINDOW=%s is no window id; opening a "
                             "window of its own\n",
                             machine().program.c_str(), env);
        }
        return 0;
    }

    // Draws into a window another program made, at whatever size it has,
    // with the pointer hidden over it.
    void open_foreign(uint64_t id) {
        // The id is a native window handle carried in a pointer-sized value, not the address of
        // anything here.
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(id)));
        if (!window_) {
            std::fprintf(stderr, "%s: cannot draw into window 0x%llx: %s\n",
                         machine().program.c_str(), static_cast<unsigned long long>(id),
                         SDL_GetError());
            dos_exit(3);
        }
        // Must be set before open() goes on to make_renderer(), which uses it to skip text input
        // and fullscreen and, through picture_rect(), to size the first picture.
        foreign_ = true;
        SDL_ShowCursor(SDL_DISABLE);
    }

    void open() {
        // In a given window the scale, title, fullscreen and minimum size below do not apply.
        if (uint64_t id = host_window_id()) {
            open_foreign(id);
            make_renderer();
            return;
        }
        int scale = options_.scale;
        // Zero or less means automatic: the largest scale up to 6 that stays within nine tenths of
        // the usable desktop. With 1920 x 1080 the limits are 1728 x 972, so 4 fits (1280 x 960)
        // and 5 does not (1600 x 1200). If the bounds cannot be read, 3 is used.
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
        std::string title = "mode13 - " + machine().program;
        // The height counts 240 per step, not 200, because the 200 rows are stretched to give the
        // 4:3 shape.
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   320 * scale, 240 * scale, flags);
        if (!window_) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", machine().program.c_str(),
                         SDL_GetError());
            dos_exit(3);
        }
        SDL_SetWindowMinimumSize(window_, 320, 240);
        make_renderer();
    }

    void make_renderer() {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        // With flags 0 SDL chooses the driver itself; software rendering is the second try.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        // Streaming access lets draw() lock the texture and write a new frame from the CPU.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
        if (!foreign_) SDL_StartTextInput();
        fullscreen_ = options_.fullscreen && !foreign_;
        // The arrays have no initialisers, so this gives them their first contents, and the draw()
        // below paints black until present() brings a frame.
        std::memset(last_vram_, 0, sizeof last_vram_);
        std::memset(last_dac_, 0, sizeof last_dac_);
        shown_ = false;
        draw();
    }

    void close() {
        // Order matters: a renderer takes its textures with it and draws on the window, so the
        // texture goes first and the window last.
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            // A window we were given stays; SDL only lets go of it.
            if (!foreign_) SDL_StopTextInput();
            SDL_DestroyWindow(window_);
        }
        // Pointer visibility is global in SDL, so the hiding done by open_foreign() has to be
        // undone. foreign_ is cleared after its last use here.
        if (foreign_) SDL_ShowCursor(SDL_ENABLE);
        foreign_ = false;
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        // Let the window manager see the window go before the terminal text.
        if (sdl_video_) pump_discard();
    }

    // Unlike pump(), this drops what it reads, so keys and close requests still queued for the old
    // window do not reach the program.
    void pump_discard() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    // The picture's place in the window: 4:3, the largest integer multiple
    // of 320 x 240 that fits, or the largest 4:3 rectangle when none does.
    SDL_Rect picture_rect() const {
        int w = 0, h = 0;
        // Output size is in real pixels, which on a high-DPI display can exceed the window size.
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // A screen saver's window is filled edge to edge at 4:3.
        int k = foreign_ ? 0 : std::min(w / 320, h / 240);
        int pw, ph;
        // For example, 1000 x 800 gives k = min(3, 3) = 3, a 960 x 720 picture at (20, 40). A
        // foreign window of 1920 x 1080 has k = 0 and is wider than 4:3, so the height rules: 1440
        // x 1080 at (240, 0).
        if (k >= 1) {
            pw = 320 * k;
            ph = 240 * k;
        } else if (w * 3 <= h * 4) {
            pw = w;
            ph = w * 3 / 4;
        } else {
            ph = h;
            pw = h * 4 / 3;
        }
        return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
    }

    void draw() {
        // Either pointer may be null when creation failed or the window is closed; then there is
        // nothing to paint.
        if (!renderer_ || !texture_) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            // SDL may pad texture rows. Without padding the frame is converted straight into the
            // texture; otherwise it goes through a packed buffer and is copied row by row at the
            // texture's pitch.
            if (pitch == kScreenW * 4) {
                frame_to_argb32(last_vram_, last_dac_, static_cast<uint32_t*>(pixels));
            } else {
                std::vector<uint32_t> tmp(kVideoBytes);
                frame_to_argb32(last_vram_, last_dac_, tmp.data());
                for (int y = 0; y < kScreenH; ++y)
                    std::memcpy(static_cast<uint8_t*>(pixels) + y * pitch,
                                &tmp[size_t(y) * kScreenW], kScreenW * 4);
            }
            SDL_UnlockTexture(texture_);
        }
        // Clearing to black paints the bars around the picture, including what an earlier, larger
        // picture left there.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect dst = picture_rect();
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
    }

    // Saves the last presented frame at its own size, not the scaled window. The stamp has a
    // resolution of one second, so two shots within a second share a name.
    void screenshot() {
        char stamp[32];
        std::time_t t = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        std::string path =
            machine().options.out_dir + "/" + machine().program + "-" + stamp + ".png";
        if (write_png(path, last_vram_, last_dac_))
            std::fprintf(stderr, "%s: screenshot saved as %s\n", machine().program.c_str(),
                         path.c_str());
        else
            std::fprintf(stderr, "%s: cannot write %s\n", machine().program.c_str(), path.c_str());
    }

    void toggle_fullscreen() {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // The window changes place and size under the pointer, so the next motion report is not a
        // hand movement.
        ignore_motion_ = true;
    }

    // Gives the BIOS word of a key without a character: scan code in the high byte, zero in the
    // low byte. A return of 0 means the key is not one of these, and handle() goes on to its other
    // tests.
    static uint16_t extended_word(SDL_Keycode k) {
        switch (k) {
            case SDLK_UP:
                return 0x4800;
            case SDLK_DOWN:
                return 0x5000;
            case SDLK_LEFT:
                return 0x4B00;
            case SDLK_RIGHT:
                return 0x4D00;
            case SDLK_HOME:
                return 0x4700;
            case SDLK_END:
                return 0x4F00;
            case SDLK_PAGEUP:
                return 0x4900;
            case SDLK_PAGEDOWN:
                return 0x5100;
            case SDLK_INSERT:
                return 0x5200;
            case SDLK_DELETE:
                return 0x5300;
            case SDLK_F1:
                return 0x3B00;
            case SDLK_F2:
                return 0x3C00;
            case SDLK_F3:
                return 0x3D00;
            case SDLK_F4:
                return 0x3E00;
            case SDLK_F5:
                return 0x3F00;
            case SDLK_F6:
                return 0x4000;
            case SDLK_F7:
                return 0x4100;
            case SDLK_F8:
                return 0x4200;
            case SDLK_F9:
                return 0x4300;
            case SDLK_F10:
                return 0x4400;
            default:
                return 0;
        }
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                // Closing the last window brings a quit request of its own
                // right behind the close: one Esc for the two.
                if (!closed_) key_push(0x011B);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    // Scan code 01 and character 1B: the word for Esc.
                    key_push(0x011B);
                    closed_ = true;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_ENTER ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    ignore_motion_ = true;
                // Repaints from the saved copies; present() would not help here, since it skips an
                // unchanged frame.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    draw();
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode k = e.key.keysym.sym;
                Uint16 mod = e.key.keysym.mod;
                // The window's own shortcuts are tested before the key translation, so Alt+Enter
                // does not also reach the program as Enter. Repeats are swallowed, or a held key
                // would flip the mode back and forth.
                if ((k == SDLK_RETURN && (mod & KMOD_ALT)) || k == SDLK_F11) {
                    if (!e.key.repeat && !foreign_) toggle_fullscreen();
                    break;
                }
                if (k == SDLK_F12) {
                    if (!e.key.repeat) screenshot();
                    break;
                }
                // Printable keys push nothing in this branch; their characters come as
                // SDL_TEXTINPUT, and pushing here too would double them.
                if (uint16_t w = extended_word(k)) {
                    key_push(w);
                } else if (k == SDLK_ESCAPE) {
                    key_push(0x011B);
                } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                    key_push(0x1C0D);
                } else if (k == SDLK_BACKSPACE) {
                    key_push(0x0E08);
                } else if (k == SDLK_TAB) {
                    key_push(0x0F09);
                } else if ((mod & KMOD_CTRL) && k >= SDLK_a && k <= SDLK_z) {
                    // Ctrl+A to Ctrl+Z become 1 to 26, so Ctrl+C is 2 + 1 = 3. The high byte stays
                    // 0, with no scan code.
                    key_push(uint16_t(k - SDLK_a + 1));
                }
                break;
            }
            case SDL_TEXTINPUT: {
                // Typed characters arrive as UTF-8 text, so "+" is "+" on
                // every keyboard layout.
                const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
                while (*s) {
                    // The lead byte gives the length and its own payload bits. For C3 A9 that is
                    // length 2 and 03, then (03 << 6) | 29 = E9.
                    char32_t cp = *s;
                    int len = 1;
                    if (cp >= 0xF0)
                        cp &= 0x07, len = 4;
                    else if (cp >= 0xE0)
                        cp &= 0x0F, len = 3;
                    else if (cp >= 0xC0)
                        cp &= 0x1F, len = 2;
                    // Both loops stop at the terminating zero, so a sequence cut short does not
                    // run past the text.
                    for (int i = 1; i < len && s[i]; ++i) cp = (cp << 6) | (s[i] & 0x3F);
                    for (int i = 0; i < len && *s; ++i) ++s;
                    if (uint16_t w = key_word_for_char(cp)) key_push(w);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                // Drops one report after the window appears, gains focus, is entered or switches
                // fullscreen, then lets movement through again.
                if (ignore_motion_) {
                    ignore_motion_ = false;
                    break;
                }
                if (e.motion.xrel || e.motion.yrel) mouse_host_motion(e.motion.xrel, e.motion.yrel);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // The mouse driver's numbers are 0 left, 1 middle, 2 right; other buttons give -1
                // and are dropped.
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_MIDDLE ? 1
                        : e.button.button == SDL_BUTTON_RIGHT  ? 2
                                                               : -1;
                if (b >= 0) mouse_host_button(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            default:
                break;
        }
    }

    Options options_;
    bool sdl_video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool fullscreen_ = false;
    bool foreign_ = false;  // the window is another program's
    bool ignore_motion_ = true;
    bool closed_ = false;  // this pump saw the window's close button
    bool shown_ = false;
    // The last presented frame and palette, the source for draw(), screenshot() and the
    // unchanged-frame test.
    uint8_t last_vram_[kVideoBytes];
    uint8_t last_dac_[256][3];
};

}  // namespace

// Returns null with error filled in when init() fails; the half-made object is then destroyed by
// its unique_ptr.
std::unique_ptr<Backend> make_window_backend(const Options& options, std::string& error) {
    auto w = std::make_unique<WindowBackend>(options);
    if (!w->init(error)) return nullptr;
    return w;
}

}  // namespace pc
