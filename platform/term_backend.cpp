#include "platform/term_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/image_out.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/term_input.h"
#include "platform/term_kinds.h"

namespace pc {

// ------------------------------------------------------------------ layout

TermLayout fit_picture(int cols, int rows) {
    TermLayout l;
    l.cols = std::max(cols, 1);
    l.rows = std::max(rows, 1);
    // Height h cells hold 2h pixel rows; 4:3 wants 8h/3 cells across.
    int h = std::min(l.rows, l.cols * 3 / 8);
    if (h < 1) h = 1;
    int w = std::min(l.cols, std::max(1, (h * 8 + 1) / 3));
    l.width = w;
    l.height = h;
    l.left = (l.cols - w) / 2;
    l.top = (l.rows - h) / 2;
    return l;
}

uint8_t nearest_xterm256(uint8_t r, uint8_t g, uint8_t b) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        return best;
    };
    auto dist = [&](int rr, int gg, int bb) {
        return (rr - r) * (rr - r) + (gg - g) * (gg - g) + (bb - b) * (bb - b);
    };
    int ri = level(r), gi = level(g), bi = level(b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_d = dist(kLevels[ri], kLevels[gi], kLevels[bi]);
    // The grey ramp: 232 + i is 8 + 10 i.
    int avg = (r + g + b) / 3;
    int gi2 = std::clamp((avg - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * gi2;
    int grey_d = dist(grey, grey, grey);
    return uint8_t(grey_d < cube_d ? 232 + gi2 : cube);
}

// ----------------------------------------------------------------- picture

namespace {

void append_int(std::string& out, int v) {
    char buf[12];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_colour(std::string& out, bool background, uint32_t c) {
    out += background ? "48;" : "38;";
    if (c & 0x1000000) {
        out += "5;";
        append_int(out, int(c & 0xFF));
    } else {
        out += "2;";
        append_int(out, int(c >> 16));
        out += ';';
        append_int(out, int((c >> 8) & 0xFF));
        out += ';';
        append_int(out, int(c & 0xFF));
    }
}

constexpr char kUpperHalf[] = "\xE2\x96\x80";  // U+2580
constexpr char kLowerHalf[] = "\xE2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xE2\x96\x88";  // U+2588

}  // namespace

void TermPicture::resize(int cols, int rows) {
    layout_ = fit_picture(cols, rows);
    int w = layout_.width, h2 = layout_.height * 2;
    x_begin_.resize(size_t(w));
    x_end_.resize(size_t(w));
    for (int c = 0; c < w; ++c) {
        x_begin_[size_t(c)] = std::min(c * kScreenW / w, kScreenW - 1);
        x_end_[size_t(c)] = std::max(x_begin_[size_t(c)] + 1, (c + 1) * kScreenW / w);
    }
    y_begin_.resize(size_t(h2));
    y_end_.resize(size_t(h2));
    for (int r = 0; r < h2; ++r) {
        y_begin_[size_t(r)] = std::min(r * kScreenH / h2, kScreenH - 1);
        y_end_[size_t(r)] = std::max(y_begin_[size_t(r)] + 1, (r + 1) * kScreenH / h2);
    }
    invalidate();
}

void TermPicture::invalidate() {
    shown_.assign(size_t(layout_.width) * size_t(layout_.height) * 2, kUnknown);
    full_ = true;
}

void TermPicture::set_colours(Colour fg, Colour bg, std::string& out) {
    bool f = fg != fg_, b = bg != bg_;
    if (!f && !b) return;
    out += "\x1b[";
    if (f) append_colour(out, false, fg);
    if (f && b) out += ';';
    if (b) append_colour(out, true, bg);
    out += 'm';
    fg_ = fg;
    bg_ = bg;
}

void TermPicture::move_to(int col, int row, std::string& out) {
    if (row == cur_row_ && col == cur_col_) return;
    if (row == cur_row_ && cur_col_ >= 0 && col > cur_col_) {
        out += "\x1b[";
        if (col - cur_col_ > 1) append_int(out, col - cur_col_);
        out += 'C';
    } else {
        out += "\x1b[";
        append_int(out, row + 1);
        out += ';';
        append_int(out, col + 1);
        out += 'H';
    }
    cur_col_ = col;
    cur_row_ = row;
}

void TermPicture::encode(const uint8_t* vram, const uint8_t (*dac)[3], bool truecolor,
                         std::string& out) {
    if (layout_.width <= 0) return;
    Colour colour[256];
    int brightness[256];
    for (int i = 0; i < 256; ++i) {
        uint8_t r = dac_to_8bit(dac[i][0] & 63), g = dac_to_8bit(dac[i][1] & 63),
                b = dac_to_8bit(dac[i][2] & 63);
        colour[i] = truecolor ? (Colour(r) << 16 | Colour(g) << 8 | b)
                              : 0x1000000 | nearest_xterm256(r, g, b);
        brightness[i] = 30 * r + 59 * g + 11 * b;
    }
    if (full_) {
        out += "\x1b[0m\x1b[2J";
        fg_ = bg_ = kUnknown;
        cur_col_ = cur_row_ = -1;
        full_ = false;
    }
    // Where the terminal has fewer pixels than the frame, each one shows the
    // brightest pixel of the area it covers, so single-pixel sparks and stars
    // stay visible at any size.
    auto sample = [&](int cx, int sy) {
        int x0 = x_begin_[size_t(cx)], x1 = x_end_[size_t(cx)];
        int y0 = y_begin_[size_t(sy)], y1 = y_end_[size_t(sy)];
        uint8_t best = vram[y0 * kScreenW + x0];
        int best_b = brightness[best];
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = vram + y * kScreenW;
            for (int x = x0; x < x1; ++x) {
                if (brightness[row[x]] > best_b) {
                    best = row[x];
                    best_b = brightness[best];
                }
            }
        }
        return colour[best];
    };
    const int w = layout_.width;
    for (int cy = 0; cy < layout_.height; ++cy) {
        for (int cx = 0; cx < w; ++cx) {
            Colour up = sample(cx, 2 * cy), down = sample(cx, 2 * cy + 1);
            Colour* shown = &shown_[(size_t(cy) * size_t(w) + size_t(cx)) * 2];
            if (shown[0] == up && shown[1] == down) continue;
            shown[0] = up;
            shown[1] = down;
            move_to(layout_.left + cx, layout_.top + cy, out);
            if (up == down) {
                // A blank in the background colour or a full block in the
                // foreground colour, whichever needs no colour change.
                if (bg_ == up) {
                    out += ' ';
                } else if (fg_ == up) {
                    out += kFullBlock;
                } else {
                    set_colours(fg_, up, out);
                    out += ' ';
                }
            } else {
                // The upper half block with the colours as they are, or the
                // lower one with them exchanged: the one needing fewer changes.
                int keep_upper = (fg_ != up) + (bg_ != down);
                int keep_lower = (fg_ != down) + (bg_ != up);
                if (keep_lower < keep_upper) {
                    set_colours(down, up, out);
                    out += kLowerHalf;
                } else {
                    set_colours(up, down, out);
                    out += kUpperHalf;
                }
            }
            // After the last column the cursor waits to wrap: its place is
            // not to be relied on.
            if (++cur_col_ >= layout_.cols) cur_col_ = cur_row_ = -1;
        }
    }
}

// ------------------------------------------------------------ the back end

namespace {

// What the signal handlers need, set before they can be needed.
volatile sig_atomic_t g_drawing = 0;  // alternate screen and modes are on
volatile sig_atomic_t g_resized = 0;
termios g_saved_termios;
volatile sig_atomic_t g_termios_saved = 0;
volatile sig_atomic_t g_images_shown = 0;  // images to remove on the way out
char g_remove_images[64];                  // what removes it

// Alternate screen, cursor hidden, mouse reports (buttons, any motion, SGR
// coordinates); and the way back, in the opposite order. The picture is
// cleared before the alternate screen is left, for the terminals (the Linux
// console) that have none and would keep it.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kLeave[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";

// Frames go out at most this often (seconds): smooth, and light enough for
// a slow link.
constexpr double kMinFrameGap = 0.02;
// An Esc with nothing after it for this long (seconds) is the Esc key.
constexpr double kLoneEscWait = 0.03;
// How long the terminal has to answer what it can show (ms).
constexpr int kAskTimeoutMs = 200;

void write_all(const char* data, size_t len) {
    while (len > 0) {
        ssize_t n = write(STDOUT_FILENO, data, len);
        if (n > 0) {
            data += n;
            len -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone
        }
    }
}

void on_winch(int) {
    g_resized = 1;
}

class TermBackend : public Backend {
  public:
    explicit TermBackend(const Options& o) {
        parse_picture_kind(o.term_picture, forced_);
        const char* ct = std::getenv("COLORTERM");
        truecolor_ = ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
        struct sigaction sa {};
        sa.sa_handler = on_winch;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, &old_winch_);
    }
    ~TermBackend() override { shutdown(); }

    void enter_graphics() override {
        if (g_drawing) return;
        // The text written so far belongs on the normal screen.
        std::fflush(stdout);
        std::fflush(stderr);
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) {
            g_termios_saved = 1;
            termios raw = g_saved_termios;
            // Keys one by one, no echo; Ctrl-C still raises SIGINT, which the
            // machine turns into Esc (and a second one into the end).
            raw.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
            raw.c_iflag &= tcflag_t(~(ICRNL | INLCR | IXON));
            raw.c_cc[VMIN] = 0;
            raw.c_cc[VTIME] = 0;
            // The PC has no suspend: Ctrl-Z is a key, and the terminal is
            // never left stopped in the picture's modes.
            raw.c_cc[VSUSP] = _POSIX_VDISABLE;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        }
        g_drawing = 1;
        write_all(kEnter, sizeof kEnter - 1);
        g_resized = 1;
        have_mouse_pos_ = false;
        held_buttons_ = 0;
        pending_.clear();
        shown_ = false;
        choose_kind();
    }

    void leave_graphics() override {
        if (!g_drawing) return;
        output_.drain();
        std::string bye;
        if (kind_) kind_->remove(bye);
        g_images_shown = 0;
        write_all(bye.data(), bye.size());
        write_all(kLeave, sizeof kLeave - 1);
        if (g_termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
        g_termios_saved = 0;
        g_drawing = 0;
        pending_.clear();
    }

    void present(const uint8_t* vram, const uint8_t (*dac)[3]) override {
        if (!g_drawing) return;
        if (g_resized) {
            g_resized = 0;
            TermGeometry g = geometry();
            if (g.cols != geometry_.cols || g.rows != geometry_.rows ||
                g.cell_w != geometry_.cell_w || g.cell_h != geometry_.cell_h || !shown_) {
                geometry_ = g;
                kind_->resize(g);
                shown_ = false;
            }
        }
        // A terminal still taking the last frame gets no new one: this one
        // is dropped, and the next retrace tries again.
        if (!output_.flush()) return;
        if (shown_ && std::memcmp(last_vram_, vram, sizeof last_vram_) == 0 &&
            std::memcmp(last_dac_, dac, sizeof last_dac_) == 0)
            return;
        double wall = wall_seconds();
        if (shown_ && wall - last_frame_s_ < kMinFrameGap) return;
        std::memcpy(last_vram_, vram, sizeof last_vram_);
        std::memcpy(last_dac_, dac, sizeof last_dac_);
        shown_ = true;
        last_frame_s_ = wall;
        out_.clear();
        kind_->encode(vram, dac, out_);
        // What the signal handlers write on the way out.
        std::string bye = kind_->removal();
        if (bye != g_remove_images) {
            g_images_shown = 0;
            std::snprintf(g_remove_images, sizeof g_remove_images, "%s", bye.c_str());
        }
        g_images_shown = !bye.empty();
        output_.send(out_);
    }

    void pump() override {
        if (!g_drawing) return;
        bool got = false;
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
            char buf[512];
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            pending_.append(buf, size_t(n));
            got = true;
        }
        double wall = wall_seconds();
        if (got) pending_since_s_ = wall;
        events_.clear();
        decode_term_input(pending_, false, events_);
        // What is left is the start of a sequence; if nothing completes it
        // soon, it was typed as it stands (a lone Esc is the Esc key).
        if (!pending_.empty() && wall - pending_since_s_ >= kLoneEscWait)
            decode_term_input(pending_, true, events_);
        for (const TermEvent& e : events_) handle(e);
    }

    void shutdown() override {
        leave_graphics();
        if (!restored_winch_) {
            sigaction(SIGWINCH, &old_winch_, nullptr);
            restored_winch_ = true;
        }
    }

  private:
    // Asks the terminal what it can show (once: the answers hold for the
    // run) and makes the picture of that kind.
    void choose_kind() {
        bool graphics = forced_ == PictureKind::Auto || forced_ == PictureKind::Kitty ||
                        forced_ == PictureKind::Sixel;
        if (!asked_ && graphics && isatty(STDIN_FILENO)) {
            // The Linux console prints what it does not understand.
            const char* term = std::getenv("TERM");
            bool console = term && std::strncmp(term, "linux", 5) == 0;
            answers_ = ask_terminal(STDIN_FILENO, STDOUT_FILENO, kAskTimeoutMs, pending_,
                                    console ? kTermQueriesPlain : kTermQueries);
            pending_since_s_ = wall_seconds();
        }
        asked_ = true;
        TermGeometry g = geometry();
        PictureKind k = choose_picture_kind(forced_, answers_, g.cell_w > 0 && g.cell_h > 0);
        if (!kind_ || kind_->kind() != k) kind_ = make_term_kind(k, truecolor_);
        geometry_ = TermGeometry{0, 0, 0, 0};
    }

    // The terminal's size in cells and pixels: the pixels from the kernel
    // where the terminal tells it, else from its answers at the start.
    TermGeometry geometry() const {
        TermGeometry g;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            g.cols = ws.ws_col;
            g.rows = ws.ws_row;
        }
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            g.cell_w = ws.ws_xpixel / g.cols;
            g.cell_h = ws.ws_ypixel / g.rows;
        } else {
            answers_cell_size(answers_, g.cols, g.rows, g.cell_w, g.cell_h);
        }
        return g;
    }

    void handle(const TermEvent& e) {
        if (e.kind == TermEvent::Key) {
            key_push(e.key);
            return;
        }
        // Cells to mickeys: 8 a column, 16 a row (a cell is twice as tall
        // as wide, so the same hand movement gives the same count).
        if (have_mouse_pos_ && (e.col != mouse_col_ || e.row != mouse_row_))
            mouse_host_motion((e.col - mouse_col_) * 8, (e.row - mouse_row_) * 16);
        mouse_col_ = e.col;
        mouse_row_ = e.row;
        have_mouse_pos_ = true;
        if (e.kind == TermEvent::MouseButton) {
            if (e.button < 0) {
                for (int b = 0; b < 3; ++b)
                    if (held_buttons_ & (1 << b)) mouse_host_button(b, false);
                held_buttons_ = 0;
            } else {
                mouse_host_button(e.button, e.down);
                if (e.down)
                    held_buttons_ |= 1 << e.button;
                else
                    held_buttons_ &= ~(1 << e.button);
            }
        }
    }

    bool truecolor_ = false;
    struct sigaction old_winch_ {};
    bool restored_winch_ = false;
    PictureKind forced_ = PictureKind::Auto;
    bool asked_ = false;
    TermAnswers answers_;
    std::unique_ptr<TermKind> kind_;
    TermGeometry geometry_;
    TermOutput output_{STDOUT_FILENO};
    std::string out_;
    std::string pending_;
    double pending_since_s_ = 0;
    std::vector<TermEvent> events_;
    bool shown_ = false;
    double last_frame_s_ = 0;
    uint8_t last_vram_[kVideoBytes] = {};
    uint8_t last_dac_[256][3] = {};
    bool have_mouse_pos_ = false;
    int mouse_col_ = 0, mouse_row_ = 0;
    int held_buttons_ = 0;
};

}  // namespace

void term_emergency_restore() {
    if (!g_drawing) return;
    g_drawing = 0;
    // Blocking again, as the shell expects it.
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(STDOUT_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    if (g_images_shown) {
        ssize_t m = write(STDOUT_FILENO, g_remove_images, strlen(g_remove_images));
        (void)m;
    }
    ssize_t n = write(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
    (void)n;
    if (g_termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    g_termios_saved = 0;
}

std::unique_ptr<Backend> make_term_backend(const Options& options, std::string& error) {
    if (!isatty(STDOUT_FILENO)) {
        error = "standard output is not a terminal";
        return nullptr;
    }
    return std::make_unique<TermBackend>(options);
}

}  // namespace pc
