#include "platform/hosts/term_input.h"

#include <cstdlib>

#include "platform/devices/bios_keys.h"
#include "platform/devices/cp437.h"

namespace pc {

namespace {

constexpr uint8_t kEscByte = 0x1B;

using namespace bios_key;

// Keys ending in a letter: CSI A (with or without modifier parameters) and
// SS3 A alike.
struct LetterKey {
    char final;
    uint16_t word;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'P', function_key(1)},
    {'Q', function_key(2)},
    {'R', function_key(3)},
    {'S', function_key(4)},
    {'Z', kShiftTab},
};

uint16_t letter_key(char fin) {
    for (const LetterKey& k : kLetterKeys)
        if (k.final == fin) return k.word;
    return 0;
}

// Keys of the form CSI n ~: the editing block, F1..F4 of older terminals,
// and F5..F12.
struct TildeKey {
    int number;
    uint16_t word;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome},
    {7, kHome},
    {2, kInsert},
    {3, kDelete},
    {4, kEnd},
    {8, kEnd},
    {5, kPgUp},
    {6, kPgDn},
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, kF11},
    {24, kF12},
};

uint16_t tilde_key(int n) {
    for (const TildeKey& k : kTildeKeys)
        if (k.number == n) return k.word;
    return 0;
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
    if (intro != '[') {
        // Alt with a letter or digit: the terminal sends Esc before the key;
        // the PC gives it as an extended key.
        if (uint16_t alt = with_alt(char32_t(uint8_t(intro)))) {
            push_key(out, alt);
            len = 2;
            return Scan::Done;
        }
        return Scan::NotASequence;
    }
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (i + 2 < b.size() && b[i + 2] == '[') {
        if (i + 3 >= b.size()) return Scan::Incomplete;
        char c = b[i + 3];
        if (c >= 'A' && c <= 'E') push_key(out, function_key(1 + (c - 'A')));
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
        if (c == kEscByte) {
            size_t len = 0;
            Scan s = scan_sequence(b, i, out, len);
            if (s == Scan::Done) {
                i += len;
                continue;
            }
            if (s == Scan::Incomplete && !final) break;
            // Esc on its own.
            push_key(out, kEsc);
            ++i;
            continue;
        }
        // UTF-8 sequences become code page characters where it has them.
        char32_t cp = 0;
        size_t len = utf8_decode(b.data() + i, b.size() - i, cp);
        if (len == 0) {
            if (!final) break;
            len = b.size() - i;  // cut short for good: nothing to type
            cp = 0;
        }
        if (c == 0x7F) cp = 8;  // the terminal's Backspace
        if (c == '\n') cp = '\r';
        if (cp) push_key(out, for_char(cp));
        i += len;
    }
    b.erase(0, i);
}

}  // namespace pc
