#include "platform/term_input.h"

#include <cstdlib>

#include "platform/keyboard.h"

namespace pc {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Keys ending in a letter: CSI A (with or without modifier parameters) and
// SS3 A alike.
uint16_t letter_key(char fin) {
    switch (fin) {
        case 'A':
            return 0x4800;  // Up
        case 'B':
            return 0x5000;  // Down
        case 'C':
            return 0x4D00;  // Right
        case 'D':
            return 0x4B00;  // Left
        case 'H':
            return 0x4700;  // Home
        case 'F':
            return 0x4F00;  // End
        case 'P':
            return 0x3B00;  // F1
        case 'Q':
            return 0x3C00;  // F2
        case 'R':
            return 0x3D00;  // F3
        case 'S':
            return 0x3E00;  // F4
        case 'Z':
            return 0x0F00;  // Shift+Tab
        default:
            return 0;
    }
}

// Keys of the form CSI n ~ (the editing block and F5..F12).
uint16_t tilde_key(int n) {
    switch (n) {
        case 1:
        case 7:
            return 0x4700;  // Home
        case 2:
            return 0x5200;  // Insert
        case 3:
            return 0x5300;  // Delete
        case 4:
        case 8:
            return 0x4F00;  // End
        case 5:
            return 0x4900;  // PgUp
        case 6:
            return 0x5100;  // PgDn
        case 11:
            return 0x3B00;  // F1..F4 of older terminals
        case 12:
            return 0x3C00;
        case 13:
            return 0x3D00;
        case 14:
            return 0x3E00;
        case 15:
            return 0x3F00;  // F5
        case 17:
            return 0x4000;
        case 18:
            return 0x4100;
        case 19:
            return 0x4200;
        case 20:
            return 0x4300;
        case 21:
            return 0x4400;  // F10
        case 23:
            return 0x8500;  // F11
        case 24:
            return 0x8600;  // F12
        default:
            return 0;
    }
}

void push_key(std::vector<TermEvent>& out, uint16_t word) {
    if (!word) return;
    TermEvent e;
    e.kind = TermEvent::Key;
    e.key = word;
    out.push_back(e);
}

void push_mouse(std::vector<TermEvent>& out, int code, int col, int row, bool release) {
    if (code & 64) return;  // the wheel: the PC's mouse has none
    TermEvent e;
    e.col = col;
    e.row = row;
    int b = code & 3;
    if ((code & 32) || (b == 3 && !release)) {
        e.kind = TermEvent::MouseMove;
    } else {
        e.kind = TermEvent::MouseButton;
        // Report order is left, middle, right; 3 is "released" in the X10
        // form, which does not say which button.
        e.button = b == 3 ? -1 : b;
        e.down = !release && b != 3;
    }
    out.push_back(e);
}

// Parses "a;b;c" into up to three numbers.
int parse_params(const std::string& p, int (&v)[3]) {
    int n = 0;
    size_t s = 0;
    while (n < 3 && s <= p.size()) {
        size_t e = p.find(';', s);
        if (e == std::string::npos) e = p.size();
        v[n++] = std::atoi(p.substr(s, e - s).c_str());
        s = e + 1;
    }
    return n;
}

enum class Scan { Done, Incomplete, NotASequence };

// Tries to decode the escape sequence at b[i] (which is Esc). On Done,
// `len` is its length.
Scan scan_sequence(const std::string& b, size_t i, std::vector<TermEvent>& out, size_t& len) {
    if (i + 1 >= b.size()) return Scan::Incomplete;
    char intro = b[i + 1];
    if (intro == 'O') {
        if (i + 2 >= b.size()) return Scan::Incomplete;
        push_key(out, letter_key(b[i + 2]));
        len = 3;
        return Scan::Done;
    }
    if (intro != '[') return Scan::NotASequence;
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (i + 2 < b.size() && b[i + 2] == '[') {
        if (i + 3 >= b.size()) return Scan::Incomplete;
        char c = b[i + 3];
        if (c >= 'A' && c <= 'E') push_key(out, uint16_t(0x3B00 + ((c - 'A') << 8)));
        len = 4;
        return Scan::Done;
    }
    size_t j = i + 2;
    while (j < b.size() && !(uint8_t(b[j]) >= 0x40 && uint8_t(b[j]) <= 0x7E)) {
        // A sequence longer than any we know is noise: drop it, do not wait.
        if (j - i > 32) {
            len = j - i;
            return Scan::Done;
        }
        ++j;
    }
    if (j >= b.size()) return Scan::Incomplete;
    std::string params = b.substr(i + 2, j - i - 2);
    char fin = b[j];
    len = j - i + 1;
    if (fin == 'M' && params.empty()) {
        // X10 mouse report: three bytes follow, each value + 32.
        if (j + 3 >= b.size()) return Scan::Incomplete;
        int code = uint8_t(b[j + 1]) - 32;
        push_mouse(out, code, uint8_t(b[j + 2]) - 32, uint8_t(b[j + 3]) - 32, (code & 3) == 3);
        len += 3;
        return Scan::Done;
    }
    if (!params.empty() && params[0] == '<') {
        if (fin == 'M' || fin == 'm') {
            int v[3] = {0, 0, 0};
            if (parse_params(params.substr(1), v) == 3)
                push_mouse(out, v[0], v[1], v[2], fin == 'm');
        }
        return Scan::Done;
    }
    if (fin == '~') {
        push_key(out, tilde_key(std::atoi(params.c_str())));
    } else if (params.empty() || params[0] != '?') {
        push_key(out, letter_key(fin));
    }
    return Scan::Done;
}

}  // namespace

void decode_term_input(std::string& b, bool final, std::vector<TermEvent>& out) {
    size_t i = 0;
    while (i < b.size()) {
        uint8_t c = uint8_t(b[i]);
        if (c == kEsc) {
            size_t len = 0;
            Scan s = scan_sequence(b, i, out, len);
            if (s == Scan::Done) {
                i += len;
                continue;
            }
            if (s == Scan::Incomplete && !final) break;
            // Esc on its own (or followed by an ordinary key, as Alt sends).
            push_key(out, 0x011B);
            ++i;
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
        push_key(out, key_word_for_char(cp));
        i += len;
    }
    b.erase(0, i);
}

}  // namespace pc
