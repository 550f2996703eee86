#pragma once
// The browser host: the machine inside a web page. The frame goes to a
// <canvas> at each retrace, the text screen to an 80 x 25 block of the page,
// keys and the mouse come from the page's events, the speaker sounds through
// Web Audio, the sound card hears the page's microphone (or a dropped WAV).
//
// The programs' loops block; the page must not. The machine's pacing points
// (a sleep while virtual time is ahead of the wall clock, a key wait) are
// where this host hands control back to the browser's event loop: each is an
// Asyncify suspension of the whole call stack (emscripten_sleep), resumed by
// a timer, so the program's loop goes on where it stopped.
//
// The class has the shape of the machine's host interface (live, graphics
// on and off, present, pump, sleep, idle, tone, shutdown); web_backend.cpp
// plugs it into the machine.

#include <cstdint>
#include <string>

namespace pc {

// Where the host puts what the user does.
class WebInputSink {
  public:
    virtual ~WebInputSink() = default;
    virtual void key(uint16_t word) = 0;                   // BIOS key word: scan << 8 | char
    virtual void mouse_motion(int dx, int dy) = 0;         // mickeys
    virtual void mouse_button(int button, bool down) = 0;  // 0 left, 1 middle, 2 right
};

class WebHost {
  public:
    bool live() const { return true; }
    bool enter_graphics(std::string& error);
    void leave_graphics();
    // The frame: 64,000 palette indices and the 6-bit DAC. Unchanged frames
    // are not drawn again.
    void present(const uint8_t* pixels, const uint8_t (*dac)[3]);
    // Page events into the machine; in text mode the page's text block is
    // brought up to date too.
    void pump(WebInputSink& sink, bool text_mode);
    // Pacing: the wall clock is behind virtual time by this much.
    void sleep(double seconds);
    // A key wait with no throttle: give the page a moment.
    void idle(double seconds);
    bool input_ended() const { return false; }  // a page can always type more
    void tone(uint32_t hz, double ms);
    void shutdown();

    // Yields to the browser when it has not had control for a while, so that
    // an unthrottled run (--speed=max) still lets the page draw and take keys.
    void breathe();

  private:
    void show_text();
    void yield_ms(double ms);

    double last_yield_s_ = -1;
    bool graphics_ = false;
    bool drawn_ = false;
    uint8_t shown_[64000 + 768] = {};
    uint8_t shown_text_[4000 + 4] = {};
    bool text_drawn_ = false;
    bool code_page_sent_ = false;
};

WebHost& web_host();

// The key word for a key the page reports: its KeyboardEvent.key name (a
// character, or "ArrowUp", "F1", "Escape", ...) and whether Ctrl was held.
// 0 when the PC keyboard has no such key.
uint16_t web_key_word(const std::string& key, bool ctrl);

}  // namespace pc
