// The browser host plugged into the machine: the back end the machine draws
// on and takes events from, the clock's sleeps turned into yields to the
// page, and the window and terminal back ends, which a page has neither of,
// both answered by the page.

#include <time.h>

#include <memory>

#include "platform/hosts/web/web_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/term_backend.h"

namespace pc {

namespace {

class MachineSink : public WebInputSink {
  public:
    void key(uint16_t word) override { key_push(word); }
    void mouse_motion(int dx, int dy) override { mouse_host_motion(dx, dy); }
    void mouse_button(int button, bool down) override { mouse_host_button(button, down); }
};

class WebBackend : public Backend {
  public:
    void enter_graphics() override {
        std::string error;
        web_host().enter_graphics(error);
    }
    void leave_graphics() override { web_host().leave_graphics(); }
    void present(const uint8_t* vram, const uint8_t (*dac)[3]) override {
        web_host().present(vram, dac);
    }
    void pump() override {
        MachineSink sink;
        web_host().pump(sink, machine().mode == 3);
    }
    void shutdown() override { web_host().shutdown(); }
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(const Options&, std::string&) {
    return std::make_unique<WebBackend>();
}

std::unique_ptr<Backend> make_term_backend(const Options&, std::string&) {
    return std::make_unique<WebBackend>();
}

void term_emergency_restore() {}

}  // namespace pc

// The machine paces itself with nanosleep (the wall clock behind virtual
// time, a key wait with nothing to do). In the page a sleep must not block:
// it suspends the program and lets the browser run until a timer resumes it.
extern "C" int nanosleep(const struct timespec* req, struct timespec* rem) {
    if (rem) *rem = timespec{0, 0};
    if (!req) return 0;
    pc::web_host().sleep(double(req->tv_sec) + double(req->tv_nsec) * 1e-9);
    return 0;
}
