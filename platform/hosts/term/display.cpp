// SPDX-License-Identifier: MIT
// The terminal as the picture's display: it asks the terminal what it can
// show, draws each frame on the alternate screen through the encoder of
// that kind and the output that drops what the terminal cannot take, fits
// the picture again when the terminal is resized, and turns the keys and
// mouse reports typed meanwhile into the machine's input.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/hosts/live_host.h"
#include "platform/hosts/term/detection.h"
#include "platform/hosts/term/output.h"
#include "platform/hosts/term/picture_encoder.h"
#include "platform/hosts/term/tty_owner.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// Frames go out at most this often (seconds): smooth, and light enough for
// a slow link.
constexpr double kMinFrameGap = 0.02;
// How long the terminal has to answer what it can show (ms).
constexpr int kAskTimeoutMs = 200;

class TermDisplay : public Display {
  public:
    explicit TermDisplay(const Options& o) {
        const char* ct = std::getenv("COLORTERM");
        truecolor_ = ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
        parse_picture_kind(o.term_picture, forced_);
    }

    bool open(std::string&) override {
        tty::picture_on();
        have_mouse_pos_ = false;
        held_buttons_ = 0;
        shown_ = false;
        chosen_ = false;
        return true;
    }

    void close() override {
        // The last frame out while the terminal takes it, then the picture
        // taken off with its images and modes.
        while (!output_.flush() && tty::wait_writable()) {
        }
        std::string bye;
        if (encoder_) encoder_->remove(bye);
        tty::set_picture_removal(bye);
        tty::picture_off();
    }

    bool on_terminal() const override { return true; }

    void present(const Frame& frame) override {
        if (!tty::picture_shown()) return;
        // The terminal is asked once the picture is on it: from the
        // background the answers would land in the shell's input.
        if (!chosen_) choose_kind();
        if (tty::take_redraw()) {
            // What a stop cut off of the last frame is not sent: the
            // terminal ended it at the stop, and the frame is drawn anew.
            output_ = TermOutput{tty::picture_fd()};
            encoder_->invalidate();
            shown_ = false;
        }
        // A terminal still taking the last frame gets no new one: this one
        // is dropped, and the next refresh tries again.
        if (!output_.flush()) return;
        double wall = wall_seconds();
        if (shown_ && wall - last_frame_s_ < kMinFrameGap) return;
        // Fitted again to a new size when a frame may go out: a storm of
        // resizes costs at most one fitting a frame.
        if (tty::take_resized()) {
            TermGeometry g = geometry();
            if (g.cols != geometry_.cols || g.rows != geometry_.rows ||
                g.cell_w != geometry_.cell_w || g.cell_h != geometry_.cell_h || !shown_) {
                geometry_ = g;
                encoder_->resize(g);
                shown_ = false;
            }
        }
        if (shown_ && frame.serial == shown_serial_) return;
        shown_ = true;
        shown_serial_ = frame.serial;
        last_frame_s_ = wall;
        out_.clear();
        encoder_->encode(frame.pixels, frame.dac, out_);
        tty::set_picture_removal(encoder_->removal());
        output_.send(out_);
    }

    void pump(InputSink& sink) override {
        if (!tty::picture_shown()) return;
        // The rest of a frame goes as soon as the terminal takes it, not
        // only at the next refresh.
        output_.flush();
        events_.clear();
        tty::read_input(events_);
        for (const TermEvent& e : events_) handle(e, sink);
    }

  private:
    // Asks the terminal what it can show (once: the answers hold for the
    // run) and makes the picture of that kind.
    void choose_kind() {
        bool graphics = forced_ == PictureKind::Auto || forced_ == PictureKind::Kitty ||
                        forced_ == PictureKind::Sixel;
        if (!asked_ && graphics && tty::input_is_terminal()) {
            // The Linux console prints what it does not understand.
            const char* term = std::getenv("TERM");
            bool console = term && std::strncmp(term, "linux", 5) == 0;
            std::string typed;
            answers_ = ask_terminal(STDIN_FILENO, STDOUT_FILENO, kAskTimeoutMs, typed,
                                    console ? kTermQueriesPlain : kTermQueries);
            tty::unread(typed);
        }
        asked_ = true;
        TermGeometry g = geometry();
        PictureKind k = choose_picture_kind(forced_, answers_, g.cell_w > 0 && g.cell_h > 0);
        if (!encoder_ || encoder_->kind() != k) encoder_ = make_picture_encoder(k, truecolor_);
        geometry_ = TermGeometry{0, 0, 0, 0};
        chosen_ = true;
    }

    // The terminal's size in cells and pixels: the pixels from the kernel
    // where the terminal tells it, else from its answers at the start.
    TermGeometry geometry() const {
        TermGeometry g;
        tty::size(g.cols, g.rows);
        if (!tty::cell_pixels(g.cell_w, g.cell_h))
            answers_cell_size(answers_, g.cols, g.rows, g.cell_w, g.cell_h);
        g.graphic_w = answers_.graphic_w;
        g.graphic_h = answers_.graphic_h;
        g.private_registers = answers_.private_registers;
        g.kitty_frames = answers_.kitty_frames;
        hold_to_screen(g);
        return g;
    }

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
    PictureKind forced_ = PictureKind::Auto;
    bool asked_ = false;
    bool chosen_ = false;  // the picture's kind for this time on the terminal
    TermAnswers answers_;
    std::unique_ptr<PictureEncoder> encoder_;
    TermGeometry geometry_;
    TermOutput output_{tty::picture_fd()};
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

std::unique_ptr<Display> make_term_display(const Options& options, std::string& error) {
    if (!tty::can_draw()) {
        error = tty::can_draw_reason();
        return nullptr;
    }
    return std::make_unique<TermDisplay>(options);
}

}  // namespace pc
