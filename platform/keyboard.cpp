#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>

#include "platform/cp437.h"
#include "platform/machine.h"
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

// Decodes terminal input bytes into key words. An escape sequence that is
// still incomplete waits for the next read; a lone Esc is Esc.
void decode_terminal_bytes(bool final) {
    Keyboard& k = kb();
    std::string& b = k.pending_bytes;
    size_t i = 0;
    while (i < b.size()) {
        uint8_t c = uint8_t(b[i]);
        if (c == 0x1B) {
            if (i + 1 >= b.size()) {
                if (!final) break;
                key_push(0x011B);
                ++i;
                continue;
            }
            if (b[i + 1] != '[' && b[i + 1] != 'O') {
                key_push(0x011B);
                ++i;
                continue;
            }
            size_t j = i + 2;
            while (j < b.size() && !(uint8_t(b[j]) >= 0x40 && uint8_t(b[j]) <= 0x7E)) ++j;
            if (j >= b.size()) {
                if (!final) break;
                key_push(0x011B);
                ++i;
                continue;
            }
            std::string params = b.substr(i + 2, j - i - 2);
            char fin = b[j];
            uint16_t w = 0;
            switch (fin) {
                case 'A':
                    w = 0x4800;
                    break;
                case 'B':
                    w = 0x5000;
                    break;
                case 'C':
                    w = 0x4D00;
                    break;
                case 'D':
                    w = 0x4B00;
                    break;
                case 'H':
                    w = 0x4700;
                    break;
                case 'F':
                    w = 0x4F00;
                    break;
                case 'P':
                    w = 0x3B00;
                    break;
                case 'Q':
                    w = 0x3C00;
                    break;
                case 'R':
                    w = 0x3D00;
                    break;
                case 'S':
                    w = 0x3E00;
                    break;
                case '~': {
                    int n = std::atoi(params.c_str());
                    switch (n) {
                        case 1:
                        case 7:
                            w = 0x4700;
                            break;
                        case 2:
                            w = 0x5200;
                            break;
                        case 3:
                            w = 0x5300;
                            break;
                        case 4:
                        case 8:
                            w = 0x4F00;
                            break;
                        case 5:
                            w = 0x4900;
                            break;
                        case 6:
                            w = 0x5100;
                            break;
                        case 15:
                            w = 0x3F00;
                            break;
                        case 17:
                            w = 0x4000;
                            break;
                        case 18:
                            w = 0x4100;
                            break;
                        case 19:
                            w = 0x4200;
                            break;
                        case 20:
                            w = 0x4300;
                            break;
                        case 21:
                            w = 0x4400;
                            break;
                        case 23:
                            w = 0x8500;
                            break;
                        case 24:
                            w = 0x8600;
                            break;
                        default:
                            break;
                    }
                    break;
                }
                default:
                    break;
            }
            if (w) key_push(w);
            i = j + 1;
            continue;
        }
        // UTF-8 sequences become code page characters where it has them.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > b.size()) {
            if (!final) break;
            len = b.size() - i;
        }
        char32_t cp = c;
        if (len > 1) {
            cp = c & (0x7F >> len);
            for (size_t n = 1; n < len; ++n) cp = (cp << 6) | (uint8_t(b[i + n]) & 0x3F);
        }
        if (c == 0x7F) cp = 8;  // the terminal's Backspace
        if (c == '\n') cp = '\r';
        uint16_t w = key_word_for_char(cp);
        if (w) key_push(w);
        i += len;
    }
    b.erase(0, i);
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
        if (m.live && m.options.speed <= 0 && !has_key()) idle_until_input();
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
