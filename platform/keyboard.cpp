#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/term_input.h"
#include "platform/text_screen.h"

namespace pc {

namespace {

constexpr int kBufferKeys = 15;

struct Keyboard {
    uint16_t ring[kBufferKeys] = {};
    int head = 0, count = 0;
    int pending_scan = -1;        // second half of an extended key
    std::deque<uint16_t> typing;  // typed text waiting for room

    bool raw = false;  // terminal in raw mode
    termios saved{};
    bool stdin_eof = false;
    std::string pending_bytes;  // an escape sequence still arriving
};

Keyboard& kb() {
    static Keyboard k;
    return k;
}

void feed_typing() {
    Keyboard& k = kb();
    while (!k.typing.empty() && k.count < kBufferKeys) {
        k.ring[(k.head + k.count) % kBufferKeys] = k.typing.front();
        k.typing.pop_front();
        ++k.count;
    }
}

bool has_key() {
    feed_typing();
    return kb().pending_scan >= 0 || kb().count > 0;
}

uint16_t pop_key() {
    Keyboard& k = kb();
    uint16_t w = k.ring[k.head];
    k.head = (k.head + 1) % kBufferKeys;
    --k.count;
    feed_typing();
    return w;
}

void enter_raw_mode() {
    Keyboard& k = kb();
    if (k.raw || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &k.saved) != 0) return;
    termios raw = k.saved;
    // No line editing or echo; output processing and Ctrl-C stay as they are.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_iflag &= tcflag_t(~(ICRNL | IXON));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // The PC has no suspend: Ctrl-Z is a key. A program stopped here would
    // come back with the shell's settings, echoing and reading whole lines.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) k.raw = true;
}

// A blocked key wait with the machine unthrottled (--speed=max) would spin:
// wait a refresh of host time, or less when the terminal sends something.
void idle_until_input() {
    Machine& m = machine();
    int ms = int(kRetracePeriodNs / 1e6) + 1;
    if (m.mode == 3 && !kb().stdin_eof) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, ms) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    }
    timespec ts{0, long(ms) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Decodes terminal input bytes into key words with the terminal back end's
// decoder. An escape sequence that is still incomplete waits for the next
// read; mouse reports mean nothing to a text page and are dropped.
void decode_terminal_bytes(bool final) {
    std::vector<TermEvent> events;
    decode_term_input(kb().pending_bytes, final, events);
    for (const TermEvent& e : events)
        if (e.kind == TermEvent::Key && e.key) key_push(e.key);
}

}  // namespace

uint16_t key_word_for_char(char32_t ch) {
    switch (ch) {
        case 27:
            return 0x011B;
        case 13:
            return 0x1C0D;
        case 8:
            return 0x0E08;
        case 9:
            return 0x0F09;
        case ' ':
            return 0x3920;
        default:
            break;
    }
    if (ch < 0x20) return uint16_t(ch);  // control characters
    if (ch < 0x7F) return uint16_t(ch);
    int b = unicode_to_cp437(ch);
    return b > 0 ? uint16_t(b) : 0;
}

void key_push(uint16_t word) {
    Keyboard& k = kb();
    if (k.count == kBufferKeys) return;
    k.ring[(k.head + k.count) % kBufferKeys] = word;
    ++k.count;
}

void key_type_text(const std::string& text) {
    for (unsigned char c : text) kb().typing.push_back(key_word_for_char(c));
    feed_typing();
}

bool key_typing_pending() {
    return !kb().typing.empty();
}

void keyboard_poll_host() {
    Keyboard& k = kb();
    Machine& m = machine();
    if (m.headless || m.mode != 3 || k.stdin_eof) return;
    if (isatty(STDIN_FILENO)) enter_raw_mode();
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        if (!(p.revents & (POLLIN | POLLHUP))) {
            if (p.revents & (POLLERR | POLLNVAL)) k.stdin_eof = true;
            break;
        }
        char buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            if (!isatty(STDIN_FILENO) || n == 0) k.stdin_eof = !isatty(STDIN_FILENO);
            break;
        }
        k.pending_bytes.append(buf, size_t(n));
    }
    decode_terminal_bytes(false);
    // A lone Esc with nothing following within one poll is the Esc key.
    if (!k.pending_bytes.empty() && k.pending_bytes == "\x1b") decode_terminal_bytes(true);
}

bool stdin_ended() {
    return kb().stdin_eof;
}

void keyboard_restore_terminal() {
    Keyboard& k = kb();
    if (k.raw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &k.saved);
        k.raw = false;
    }
}

// ------------------------------------------------------------ pc.h services

bool kbhit() {
    Machine& m = machine();
    on_poll();
    if (m.mode == 3) keyboard_poll_host();
    if (has_key()) return true;
    // At the end of all input in text mode, Enter is always waiting, so a
    // prompt that waits for a key goes on.
    return m.mode == 3 && input_exhausted();
}

uint8_t getch() {
    Keyboard& k = kb();
    if (k.pending_scan >= 0) {
        uint8_t s = uint8_t(k.pending_scan);
        k.pending_scan = -1;
        return s;
    }
    Machine& m = machine();
    if (!has_key() && !m.headless && m.mode == 3) text_mirror().input_wait();
    while (!has_key()) {
        if (input_exhausted()) return 13;
        // Scripted keys due at later polls cannot arrive while the program
        // waits here without polling: the next of them is the key it gets.
        if (m.headless && deliver_next_poll_event()) continue;
        // Nothing yet: the BIOS waits; let the machine's time pass.
        advance_to(now_ns() + kRetracePeriodNs);
        if (m.mode == 3) keyboard_poll_host();
        if (!m.headless && m.options.speed <= 0 && !has_key()) idle_until_input();
    }
    uint16_t w = pop_key();
    uint8_t ch = uint8_t(w & 0xFF);
    if (ch == 0 || ch == 0xE0) {
        k.pending_scan = w >> 8;
        return 0;
    }
    return ch;
}

}  // namespace pc
