// The terminal as the picture's display: the frame drawn on the alternate
// screen, re-fitted when the terminal is resized, keys and mouse decoded
// from what the terminal sends.

#include "platform/hosts/term_backend.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/hosts/live_host.h"
#include "platform/hosts/tty.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// Frames go out at most this often (seconds): smooth, and light enough for
// a slow link.
constexpr double kMinFrameGap = 0.02;

class TermDisplay : public Display {
  public:
    TermDisplay() {
        const char* ct = std::getenv("COLORTERM");
        truecolor_ = ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
    }

    bool open(std::string&) override {
        tty::picture_on();
        have_mouse_pos_ = false;
        held_buttons_ = 0;
        shown_ = false;
        return true;
    }

    void close() override { tty::picture_off(); }

    bool on_terminal() const override { return true; }

    void present(const Frame& frame) override {
        if (!tty::picture_is_on()) return;
        if (tty::take_resized()) {
            int cols = 80, rows = 24;
            tty::size(cols, rows);
            if (cols != picture_.layout().cols || rows != picture_.layout().rows || !shown_) {
                picture_.resize(cols, rows);
                shown_ = false;
            }
        }
        if (shown_ && frame.serial == shown_serial_) return;
        double wall = wall_seconds();
        if (shown_ && wall - last_frame_s_ < kMinFrameGap) return;
        shown_ = true;
        shown_serial_ = frame.serial;
        last_frame_s_ = wall;
        out_.clear();
        picture_.encode(frame.pixels, frame.dac, truecolor_, out_);
        tty::write(out_);
    }

    void pump(InputSink& sink) override {
        if (!tty::picture_is_on()) return;
        events_.clear();
        tty::read_input(events_);
        for (const TermEvent& e : events_) handle(e, sink);
    }

  private:
    void handle(const TermEvent& e, InputSink& sink) {
        if (e.kind == TermEvent::Key) {
            sink.key(e.key);
            return;
        }
        // Cells to mickeys: 8 a column, 16 a row (a cell is twice as tall
        // as wide, so the same hand movement gives the same count).
        if (have_mouse_pos_ && (e.col != mouse_col_ || e.row != mouse_row_))
            sink.mouse_motion((e.col - mouse_col_) * 8, (e.row - mouse_row_) * 16);
        mouse_col_ = e.col;
        mouse_row_ = e.row;
        have_mouse_pos_ = true;
        if (e.kind == TermEvent::MouseButton) {
            if (e.button < 0) {
                for (int b = 0; b < 3; ++b)
                    if (held_buttons_ & (1 << b)) sink.mouse_button(b, false);
                held_buttons_ = 0;
            } else {
                sink.mouse_button(e.button, e.down);
                if (e.down)
                    held_buttons_ |= 1 << e.button;
                else
                    held_buttons_ &= ~(1 << e.button);
            }
        }
    }

    bool truecolor_ = false;
    TermPicture picture_;
    std::string out_;
    std::vector<TermEvent> events_;
    bool shown_ = false;
    uint64_t shown_serial_ = 0;
    double last_frame_s_ = 0;
    bool have_mouse_pos_ = false;
    int mouse_col_ = 0, mouse_row_ = 0;
    int held_buttons_ = 0;
};

}  // namespace

std::unique_ptr<Display> make_term_display(const Options&, std::string& error) {
    if (!tty::can_draw()) {
        error = "standard output is not a terminal that can draw";
        return nullptr;
    }
    return std::make_unique<TermDisplay>();
}

}  // namespace pc
