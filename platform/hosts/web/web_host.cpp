// SPDX-License-Identifier: MIT
#include "platform/hosts/web/web_host.h"

#include <emscripten.h>

#include <cstring>
#include <map>

#include "platform/devices/bios_keys.h"
#include "platform/devices/cp437.h"
#include "platform/devices/dsp_card.h"
#include "platform/devices/text_screen.h"
#include "platform/hosts/keys.h"
#include "platform/hosts/live_host.h"
#include "platform/output/frame.h"

// The page's side of the host lives in the page (page/page.js):
// Module.mode13 is the object the page hands to each program's module when
// it starts it.

// clang-format off
EM_JS(void, js_present, (const uint8_t* rgba), {
    Module.mode13.present(HEAPU8.subarray(rgba, rgba + 256000));
});
EM_JS(void, js_mode, (int graphics), {
    Module.mode13.mode(graphics);
});
EM_JS(void, js_text, (const uint8_t* cells, int col, int row, int cursor_on), {
    Module.mode13.text(HEAPU8.subarray(cells, cells + 4000), col, row, cursor_on);
});
// The code page's characters as the page shows them: 256 code points.
EM_JS(void, js_code_page, (const uint32_t* points), {
    Module.mode13.codePage(HEAPU32.subarray(points >> 2, (points >> 2) + 256));
});
EM_JS(void, js_tone, (uint32_t hz, double ms), {
    Module.mode13.tone(hz, ms);
});
EM_JS(void, js_shutdown, (), {
    Module.mode13.shutdown();
});
// The next page event, or 0 when there is none: 1 a key (its KeyboardEvent
// name into `name`, out[0] bit 0 Ctrl, bit 1 Alt held), 2 mouse motion
// (out[0], out[1] in mickeys), 3 a button (out[0] the button, out[1] down).
EM_JS(int, js_take_event, (int32_t* out, char* name, int name_max), {
    var q = Module.mode13.events;
    if (!q.length) return 0;
    var e = q.shift();
    if (e[0] == 1) stringToUTF8(e[1], name, name_max);
    else HEAP32[out >> 2] = e[1];
    HEAP32[(out >> 2) + (e[0] == 1 ? 0 : 1)] = e[2];
    return e[0];
});
// A pause of the program: one shorter than a frame ends at the browser's
// next animation frame, so that the program's slices of work and the
// page's drawing share the browser's frames (a frame presented meanwhile is
// drawn first); a longer one ends on a timer.
EM_ASYNC_JS(void, js_pause, (double ms), {
    await new Promise(function(resume) {
        if (ms < 17 && typeof requestAnimationFrame == "function") requestAnimationFrame(function() { resume(); });
        else setTimeout(resume, ms);
    });
});
// clang-format on

namespace pc {

namespace {

class WebHost : public Host {
  public:
    bool live() const override { return true; }

    bool enter_graphics(std::string&) override {
        graphics_ = true;
        shown_serial_ = 0;
        js_mode(1);
        return true;
    }

    void leave_graphics() override {
        graphics_ = false;
        text_drawn_ = false;
        js_mode(0);
    }

    void present(const Frame& frame) override {
        if (!graphics_ || frame.serial == shown_serial_) return;
        shown_serial_ = frame.serial;
        static uint8_t rgba[256000];
        frame_to_rgba(frame.pixels, frame.dac, rgba);
        js_present(rgba);
    }

    void pump(InputSink& sink, bool text_mode) override {
        int32_t v[2];
        char name[32];
        while (int kind = js_take_event(v, name, sizeof name)) {
            if (kind == 1) {
                if (std::strcmp(name, "Pause") == 0) {
                    sink.pause();
                } else if (uint16_t word = web_key_word(name, v[0] & 1, v[0] & 2)) {
                    sink.key(word);
                }
            } else if (kind == 2) {
                sink.mouse_motion(v[0], v[1]);
            } else if (kind == 3) {
                sink.mouse_button(v[0], v[1] != 0);
            }
        }
        if (text_mode) show_text();
        breathe();
    }

    // The browser wakes the program again (at its next animation frame, or
    // on a timer); it draws and takes events meanwhile.
    void sleep(double seconds) override { yield_ms(seconds * 1000.0); }
    void idle(double seconds) override { yield_ms(seconds * 1000.0); }

    bool input_ended() const override { return false; }  // a page can always type more

    void tone(uint32_t hz, double ms) override { js_tone(hz, ms); }

    std::unique_ptr<SoundInput> open_sound_input(const SoundSource& source) override {
        return open_page_sound_input(source);
    }

    void shutdown() override {
        // The closing text stays on the page: bring it up to date once more.
        if (!graphics_) {
            text_drawn_ = false;
            show_text();
        }
        js_shutdown();
    }

  private:
    void show_text() {
        const TextScreen& t = text_screen();
        uint8_t now[sizeof shown_text_];
        std::memcpy(now, t.cells, 4000);
        now[4000] = uint8_t(t.col);
        now[4001] = uint8_t(t.row);
        // The BIOS hides the cursor with bit 5 of the start line.
        bool cursor_on = (t.cursor_shape & 0x2000) == 0;
        now[4002] = cursor_on;
        if (text_drawn_ && std::memcmp(now, shown_text_, sizeof now) == 0) return;
        if (!code_page_sent_) {
            code_page_sent_ = true;
            uint32_t points[256];
            for (int i = 0; i < 256; ++i) points[i] = uint32_t(cp437_to_unicode(uint8_t(i)));
            js_code_page(points);
        }
        text_drawn_ = true;
        std::memcpy(shown_text_, now, sizeof now);
        js_text(&t.cells[0][0][0], t.col, t.row, cursor_on);
    }

    void yield_ms(double ms) {
        js_pause(ms < 0 ? 0 : ms);
        last_yield_s_ = emscripten_get_now() / 1000.0;
    }

    // Yields when the browser has not had control for a while, so that an
    // unthrottled run (--speed=max) still lets the page draw and take keys.
    void breathe() {
        double now = emscripten_get_now() / 1000.0;
        if (last_yield_s_ < 0) last_yield_s_ = now;
        if (now - last_yield_s_ > 0.030) yield_ms(0);
    }

    double last_yield_s_ = -1;
    bool graphics_ = false;
    uint64_t shown_serial_ = 0;
    uint8_t shown_text_[4000 + 3] = {};
    bool text_drawn_ = false;
    bool code_page_sent_ = false;
};

}  // namespace

std::unique_ptr<Host> make_web_host() {
    return std::make_unique<WebHost>();
}

// In the browser build the page is the live host.
std::unique_ptr<Host> make_live_host(const Options&, const std::string&) {
    return make_web_host();
}

uint16_t web_key_word(const std::string& key, bool ctrl, bool alt) {
    // The page's names for the keys that type no character, where they are
    // not the names the machine gives them (bios_keys.h).
    static constexpr keys::Row<std::string_view> kPageKeys[] = {
        {"Escape", bios_key::kEsc},       {"ArrowUp", bios_key::kUp},
        {"ArrowDown", bios_key::kDown},   {"ArrowLeft", bios_key::kLeft},
        {"ArrowRight", bios_key::kRight}, {"PageUp", bios_key::kPgUp},
        {"PageDown", bios_key::kPgDn},    {"Pause", keys::kPause},
    };
    keys::KeyPress press;
    press.ctrl = ctrl;
    press.alt = alt;
    press.key = keys::look_up(kPageKeys, key);
    uint16_t word = 0;
    if (!press.key.known() && key.size() > 1 && bios_key::for_name(key, word)) press.key = word;
    // Any other name of one character is that character, on the key and
    // typed by it; longer ones ("Shift", "Dead") are no key of the PC's.
    char32_t ch = 0;
    if (!press.key.known() && utf8_decode(key.data(), key.size(), ch) == key.size())
        press.label = press.text = ch;
    // The page stands the machine still on Pause itself; F11, F12 and
    // Alt+Enter are the PC's keys here.
    keys::Translation t = keys::translate(press, {.pause = true});
    return t.action == keys::Action::Key ? t.word : 0;
}

}  // namespace pc
