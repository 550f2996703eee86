// SPDX-License-Identifier: MIT
// The program's terminal, owned in one place (tty_owner.h): its settings,
// the picture's modes, what is typed, writing, its size, the way back.

#include "platform/hosts/term/tty_owner.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hosts/term/text_mirror_terminal.h"
#include "platform/machine/signals.h"

namespace pc::tty {

namespace {

// Alternate screen, cursor hidden, mouse reports; and the way back, in the
// opposite order. The picture is cleared before the alternate screen is
// left, for the terminals (the Linux console) that have none and would keep
// it.
constexpr char kPictureOn[] = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kPictureOff[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";
// A picture cut short (by a stop, a signal, a terminal that stopped taking
// it) may have left an escape sequence or an image's string open: the way
// back ends it first (CAN ends a sequence, ST a string), so that nothing of
// it is shown as text and what follows is read as meant.
constexpr char kCutShort[] = "\x18\x1b\\";

// An Esc with nothing after it for this long (seconds) is the Esc key.
constexpr double kLoneEscWait = 0.03;
// On a way back (the picture taken off, the end of the run, a stop), a
// terminal that takes nothing for this long (seconds) is given up: what is
// left of the way back is not written, and the run goes on to its end.
constexpr double kGiveUpWait = 0.5;
// All that the way back from a signal handler may spend on the terminal.
constexpr double kEmergencyWait = 0.4;

// What the signal handlers need, set before they can be needed. The
// picture's modes and the raw settings are each wanted (by the host) and
// applied (on the terminal now); they differ while the process is stopped
// or in the background, where the terminal belongs to the shell.
volatile sig_atomic_t g_picture = 0;
volatile sig_atomic_t g_picture_wanted = 0;
volatile sig_atomic_t g_raw = 0;
volatile sig_atomic_t g_raw_wanted = 0;
volatile sig_atomic_t g_resized = 1;  // the picture is fitted anew whatever the size
volatile sig_atomic_t g_redraw = 0;
volatile sig_atomic_t g_stops = 0;        // times the terminal was given back
volatile sig_atomic_t g_write_errno = 0;  // the first write that failed
// The run is ending (a signal came): every wait for the terminal is bounded.
volatile sig_atomic_t g_ending = 0;
// The terminal took nothing for kGiveUpWait on a way back: writes take only
// what it takes at once, until it takes something again.
volatile sig_atomic_t g_given_up = 0;
// Where the picture's bytes go (picture_fd): the terminal while the picture
// is shown, /dev/null while it is given back for a stop, so that the rest of
// a frame cut by the stop never reaches the shell's screen.
volatile sig_atomic_t g_picture_fd = -1;
volatile sig_atomic_t g_null_fd = -1;
termios g_saved;  // the settings found at the first raw_on(), restored at the end
// What removes the picture's images, for the signal handlers.
char g_removal[128];
volatile sig_atomic_t g_removal_len = 0;

struct Input {
    std::string pending;       // bytes of a sequence still arriving
    double pending_since = 0;  // when the last bytes came
    TermInputState state;
    bool ended = false;
    winsize size{};  // the terminal's size when take_resized() last looked
};

Input& input() {
    static Input in;
    return in;
}

double seconds_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One write that never blocks: non-blocking for this write only, as the
// descriptor is shared with the shell, which must get it back as it was
// (async-signal-safe).
ssize_t write_at_once(int fd, const char* p, size_t n) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ssize_t w = ::write(fd, p, n);
    int err = errno;
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
    errno = err;
    return w;
}

// Waits at most `seconds` for the terminal to take more bytes; true when it
// can (async-signal-safe).
bool wait_writable(int fd, double seconds) {
    pollfd pfd{fd, POLLOUT, 0};
    int ms = seconds > 0 ? int(seconds * 1000) + 1 : 0;
    int r;
    do r = poll(&pfd, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

// The bounds of a write: none during the run (a slow terminal is waited
// for), kGiveUpWait without progress on a way back or once the run is ending,
// and an end in time for the way back from a signal handler.
struct WriteBounds {
    bool way_back = false;
    double end = 0;  // seconds_now() after which nothing more is tried; 0: none
};

void write_raw(const char* p, size_t n, WriteBounds b = {}) {
    // Picture bytes cut by a stop are dropped: the picture is drawn anew
    // when the terminal is taken back.
    bool picture = g_picture != 0;
    int stops = g_stops;
    double progress_at = seconds_now();
    while (n > 0) {
        if (picture && g_stops != stops) return;
        ssize_t w = write_at_once(STDOUT_FILENO, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
            g_given_up = 0;
            progress_at = seconds_now();
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (g_given_up) return;
            double now = seconds_now(), wait = 0.1;
            if (b.way_back || g_ending) {
                wait = progress_at + kGiveUpWait - now;
                if (b.end > 0 && b.end - now < wait) wait = b.end - now;
                if (wait <= 0) {
                    g_given_up = 1;
                    return;
                }
            }
            wait_writable(STDOUT_FILENO, wait);
        } else {
            if (g_write_errno == 0) g_write_errno = w < 0 ? errno : EIO;
            return;  // the terminal is gone
        }
    }
}

// Takes the picture off the terminal: ends what a cut frame left open,
// removes the picture's images and modes, leaves the alternate screen
// (async-signal-safe).
void write_picture_off(WriteBounds b) {
    write_raw(kCutShort, sizeof kCutShort - 1, b);
    if (g_removal_len > 0) write_raw(g_removal, size_t(g_removal_len), b);
    write_raw(kPictureOff, sizeof kPictureOff - 1, b);
}

// The picture's descriptor to the terminal, or to nowhere while the
// terminal is the shell's (async-signal-safe).
void point_picture(bool at_terminal) {
    if (g_picture_fd < 0) return;
    int to = at_terminal ? STDOUT_FILENO : g_null_fd;
    if (to >= 0) dup2(to, g_picture_fd);
}

// The process owns the terminal: it is in the terminal's foreground process
// group (or there is no terminal to share).
bool foreground() {
    pid_t fg = tcgetpgrp(STDOUT_FILENO);
    if (fg == -1) fg = tcgetpgrp(STDIN_FILENO);
    return fg == -1 || fg == getpgrp();
}

void apply_raw() {
    termios raw = g_saved;
    // No line editing or echo; output processing and Ctrl-C stay as they
    // are (the machine turns Ctrl-C into Esc, and a second one into the end).
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= tcflag_t(~(ICRNL | INLCR | IXON));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // The PC has no suspend: Ctrl-Z is a key.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) g_raw = 1;
}

void apply_picture() {
    g_picture = 1;
    write_raw(kPictureOn, sizeof kPictureOn - 1);
    point_picture(true);
    g_resized = 1;
    g_redraw = 1;
}

// Gives the terminal back as it was found, for a stop (async-signal-safe).
void give_back() {
    g_stops = g_stops + 1;
    if (g_picture) {
        g_picture = 0;
        point_picture(false);
        write_picture_off({.way_back = true});
    }
    if (g_raw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_raw = 0;
    }
}

// What was given back for a stop is taken again once the process owns the
// terminal.
void take_back() {
    bool raw = g_raw_wanted && !g_raw, picture = g_picture_wanted && !g_picture;
    if (!(raw || picture) || !foreground()) return;
    if (raw) apply_raw();
    if (picture) {
        apply_picture();
        input().pending.clear();
    }
}

// SIGTSTP (a kill, or the shell's suspend key outside the picture): the
// terminal as it was, then stopped by the signal's default action; on
// SIGCONT the handler returns and the host takes the terminal back when the
// process is in the foreground.
void on_stop(int) {
    int saved_errno = errno;
    give_back();
    raise_with_default_action(SIGTSTP);
    // Continued.
    set_signal_handler(SIGTSTP, on_stop, SA_RESTART);
    errno = saved_errno;
}

}  // namespace

void install_job_control() {
    set_signal_handler(SIGTSTP, on_stop, SA_RESTART);
    // A process in the background never stops for the terminal: it does not
    // read it or draw on it there, and its last words (the way back, the
    // closing text) go out.
    set_signal_handler(SIGTTOU, SIG_IGN, SA_RESTART);
    set_signal_handler(SIGTTIN, SIG_IGN, SA_RESTART);
}

bool can_draw() {
    return can_draw_reason().empty();
}

std::string can_draw_reason() {
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "dumb") == 0) return "the terminal cannot draw (TERM=dumb)";
    return {};
}

bool input_is_terminal() {
    return isatty(STDIN_FILENO);
}

void raw_on() {
    if (g_raw_wanted || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
    g_raw_wanted = 1;
    if (foreground()) apply_raw();
}

void picture_on() {
    if (g_picture_wanted) return;
    // The text written so far belongs on the normal screen.
    std::fflush(stdout);
    std::fflush(stderr);
    raw_on();
    g_picture_wanted = 1;
    if (foreground()) apply_picture();
    input().pending.clear();
}

void picture_off() {
    g_picture_wanted = 0;
    if (g_picture) {
        point_picture(false);
        write_picture_off({.way_back = true});
        g_picture = 0;
    }
    g_removal_len = 0;
    input().pending.clear();
}

int picture_fd() {
    if (g_picture_fd < 0) {
        g_null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        g_picture_fd = fcntl(g_null_fd >= 0 ? g_null_fd : STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (g_picture_fd < 0) return STDOUT_FILENO;
        point_picture(g_picture != 0);
    }
    return g_picture_fd;
}

bool wait_writable() {
    if (g_given_up) return false;
    if (wait_writable(STDOUT_FILENO, kGiveUpWait)) return true;
    g_given_up = 1;
    return false;
}

void ending() {
    g_ending = 1;
}

bool picture_shown() {
    take_back();
    return g_picture != 0;
}

bool take_redraw() {
    if (!g_redraw) return false;
    g_redraw = 0;
    return true;
}

bool picture_is_on() {
    return g_picture_wanted != 0;
}

void read_input(std::vector<TermEvent>& out) {
    Input& in = input();
    if (in.ended) return;
    bool terminal = isatty(STDIN_FILENO);
    if (terminal) {
        raw_on();
        take_back();
        // In the background the keys are the shell's.
        if (!foreground()) return;
    }
    bool got = false;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        if (!(p.revents & (POLLIN | POLLHUP))) {
            if (p.revents & (POLLERR | POLLNVAL)) in.ended = true;
            break;
        }
        char buf[512];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // A terminal in raw mode reads nothing when nothing was typed;
            // anything else has ended.
            if (!terminal && !(n < 0 && errno == EINTR)) in.ended = true;
            break;
        }
        in.pending.append(buf, size_t(n));
        got = true;
    }
    double now = seconds_now();
    if (got) in.pending_since = now;
    // The rest of an answer cut short is not coming after such a pause.
    if (now - in.pending_since >= kCutAnswerGap) in.state.skipping = TermInputState::Nothing;
    decode_term_input(in.pending, false, out, in.state);
    // What is left is the start of a sequence; if nothing completes it soon
    // (or nothing more can come), it was typed as it stands.
    if (!in.pending.empty() && (in.ended || now - in.pending_since >= kLoneEscWait))
        decode_term_input(in.pending, true, out, in.state);
}

bool input_ended() {
    return input().ended;
}

void wait_input(double seconds) {
    int ms = int(seconds * 1000) + 1;
    if (!input().ended && foreground()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, ms) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    }
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

void write(std::string_view bytes) {
    write_raw(bytes.data(), bytes.size());
}

int write_error() {
    return g_write_errno;
}

bool size(int& cols, int& rows) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
        return true;
    }
    cols = 80;
    rows = 24;
    return false;
}

bool cell_pixels(int& width, int& height) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0 ||
        ws.ws_xpixel == 0 || ws.ws_ypixel == 0)
        return false;
    width = ws.ws_xpixel / ws.ws_col;
    height = ws.ws_ypixel / ws.ws_row;
    return width > 0 && height > 0;
}

void unread(std::string_view bytes) {
    Input& in = input();
    in.pending.insert(0, bytes.data(), bytes.size());
    in.pending_since = seconds_now();
}

void set_picture_removal(std::string_view bytes) {
    size_t n = std::min(bytes.size(), sizeof g_removal);
    // The same bytes as before are left alone, so that a signal handler
    // nearly always finds them whole.
    if (size_t(g_removal_len) == n && std::memcmp(g_removal, bytes.data(), n) == 0) return;
    g_removal_len = 0;
    if (n > 0) std::memcpy(g_removal, bytes.data(), n);
    g_removal_len = sig_atomic_t(n);
}

bool take_resized() {
    // The size is looked at when asked (once a frame) rather than told by
    // SIGWINCH: a storm of resizes then costs one look a frame, and no
    // signal cuts the machine's sleeps short.
    winsize ws{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
    Input& in = input();
    bool changed = std::memcmp(&ws, &in.size, sizeof ws) != 0;
    in.size = ws;
    if (!g_resized && !changed) return false;
    g_resized = 0;
    return true;
}

void restore() {
    picture_off();
    g_raw_wanted = 0;
    if (g_raw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_raw = 0;
    }
}

void emergency_restore() {
    g_ending = 1;
    WriteBounds b{.way_back = true, .end = seconds_now() + kEmergencyWait};
    // The settings first: they never wait for the terminal.
    if (g_raw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_raw = 0;
    }
    // Off the alternate screen, so what follows lands on the normal one.
    if (g_picture) {
        g_picture = 0;
        point_picture(false);
        write_picture_off(b);
    }
    text_mirror_emergency_restore();
    // Writes block again, as the shell expects them to (a handler may have
    // cut a write of the run while it was non-blocking).
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(STDOUT_FILENO, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace pc::tty
