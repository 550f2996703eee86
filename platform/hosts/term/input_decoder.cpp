// SPDX-License-Identifier: MIT
// Keys and mouse reports from the terminal's bytes (input_decoder.h), read
// through the escape scanner.

#include "platform/hosts/term/input_decoder.h"

#include "platform/devices/bios_keys.h"
#include "platform/hosts/term/escape_scanner.h"

namespace pc {

namespace {

using namespace bios_key;

// A key's sequence is never longer than this: a longer one is noise, dropped
// at once rather than waited for.
constexpr size_t kKeySequenceLimit = 33;

// The keys' sequences: CSI or SS3 with a final letter (modifier parameters
// ignored), and CSI n ~.
struct KeySequence {
    char final;
    int number;  // for '~'
    uint16_t word;
};
// clang-format off
constexpr KeySequence kKeySequences[] = {
    // The arrows, Home, End, Shift+Tab, F1..F4.
    {'A', 0, kUp}, {'B', 0, kDown}, {'C', 0, kRight}, {'D', 0, kLeft},
    {'H', 0, kHome}, {'F', 0, kEnd}, {'Z', 0, kShiftTab},
    {'P', 0, function_key(1)}, {'Q', 0, function_key(2)},
    {'R', 0, function_key(3)}, {'S', 0, function_key(4)},
    // The editing block.
    {'~', 1, kHome}, {'~', 7, kHome}, {'~', 4, kEnd}, {'~', 8, kEnd},
    {'~', 2, kInsert}, {'~', 3, kDelete}, {'~', 5, kPgUp}, {'~', 6, kPgDn},
    // F1..F4 of older terminals, F5..F12.
    {'~', 11, function_key(1)}, {'~', 12, function_key(2)},
    {'~', 13, function_key(3)}, {'~', 14, function_key(4)},
    {'~', 15, function_key(5)}, {'~', 17, function_key(6)},
    {'~', 18, function_key(7)}, {'~', 19, function_key(8)},
    {'~', 20, function_key(9)}, {'~', 21, function_key(10)},
    {'~', 23, kF11}, {'~', 24, kF12},
};
// clang-format on

uint16_t key_of(char final, int number) {
    for (const KeySequence& k : kKeySequences)
        if (k.final == final && (final != '~' || k.number == number)) return k.word;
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

// Esc and a byte that starts no key sequence: Alt with a letter or digit
// (the terminal sends Esc before the key; the PC gives it as an extended
// key), else the Esc key alone. Returns the bytes taken.
size_t esc_with(char32_t byte, std::vector<TermEvent>& out) {
    if (uint16_t alt = with_alt(byte)) {
        push_key(out, alt);
        return 2;
    }
    push_key(out, kEsc);
    return 1;
}

// The bytes a complete CSI sequence at b[at] takes with what follows it
// (X10 mouse reports and the Linux console's F1..F5 carry bytes after the
// final one), its events pushed; 0 when those bytes have not all come.
size_t csi_key(const std::string& b, size_t at, const EscapeToken& t, std::vector<TermEvent>& out) {
    const size_t end = at + t.length;
    const bool bare = t.prefix == 0 && t.params.empty();
    if (bare && t.final == 'M') {
        // X10 mouse report: three bytes follow, each value + 32.
        if (end + 3 > b.size()) return 0;
        int code = uint8_t(b[end]) - 32;
        push_mouse(out, code, uint8_t(b[end + 1]) - 32, uint8_t(b[end + 2]) - 32, (code & 3) == 3);
        return t.length + 3;
    }
    if (bare && t.final == '[') {
        // The Linux console's F1..F5: Esc [ [ A..E.
        if (end >= b.size()) return 0;
        char c = b[end];
        if (c >= 'A' && c <= 'E') push_key(out, function_key(1 + (c - 'A')));
        return t.length + 1;
    }
    std::vector<int> v;
    if (t.prefix == '<') {
        csi_numbers(t.params, v);
        if ((t.final == 'M' || t.final == 'm') && v.size() >= 3)
            push_mouse(out, v[0], v[1], v[2], t.final == 'm');
    } else if (t.final == '~') {
        csi_numbers(t.params, v);
        if (t.prefix == 0) push_key(out, key_of('~', v[0]));
    } else if (t.prefix != '?') {
        push_key(out, key_of(t.final, 0));
    }
    return t.length;
}

// Skips what is left of an answer from b[i]: a CSI sequence's parameter
// bytes to its final byte, a string to its terminator (ST or BEL). Returns
// where the input goes on; the skipping ends at the answer's end or at any
// byte that cannot be part of it (an Esc that starts something else). A
// trailing Esc is held (it may be the start of ST) unless `final`.
size_t skip_answer(const std::string& b, size_t i, bool final, TermInputState& state) {
    const size_t n = b.size();
    if (state.skipping == TermInputState::Csi) {
        for (; i < n; ++i) {
            uint8_t c = uint8_t(b[i]);
            if (c >= 0x20 && c <= 0x3F) continue;
            state.skipping = TermInputState::Nothing;
            return c >= 0x40 && c <= 0x7E ? i + 1 : i;
        }
        return i;
    }
    for (; i < n; ++i) {
        if (b[i] == '\x07') {
            state.skipping = TermInputState::Nothing;
            return i + 1;
        }
        if (b[i] != '\x1b') continue;
        if (i + 1 >= n && !final) return i;
        state.skipping = TermInputState::Nothing;
        return i + 1 < n && b[i + 1] == '\\' ? i + 2 : i;
    }
    return i;
}

}  // namespace

void decode_term_input(std::string& b, bool final, std::vector<TermEvent>& out) {
    TermInputState state;
    decode_term_input(b, final, out, state);
}

void decode_term_input(std::string& b, bool final, std::vector<TermEvent>& out,
                       TermInputState& state) {
    size_t i = 0;
    while (i < b.size()) {
        if (state.skipping != TermInputState::Nothing) {
            size_t next = skip_answer(b, i, final, state);
            if (next == i && state.skipping != TermInputState::Nothing) break;  // an Esc held
            i = next;
            continue;
        }
        EscapeToken t = scan_escape(b, i, kKeySequenceLimit);
        size_t len = t.length;
        // The start of a sequence too long for any key or answer held: it
        // is dropped, and the rest skipped as it comes.
        if (!t.complete && len > kHeldInputLimit &&
            (t.kind == EscapeToken::String || t.kind == EscapeToken::Csi)) {
            state.skipping =
                t.kind == EscapeToken::Csi ? TermInputState::Csi : TermInputState::String;
            i += len;
            continue;
        }
        switch (t.kind) {
            case EscapeToken::Char:
                if (!t.complete) {
                    if (!final) break;
                    i = b.size();  // cut short for good: nothing to type
                    continue;
                }
                if (b[i] == 0x7F) t.ch = 8;  // the terminal's Backspace
                if (b[i] == '\n') t.ch = '\r';
                if (t.ch) push_key(out, for_char(t.ch));
                i += len;
                continue;
            case EscapeToken::EscByte:
                // An APC string (the graphics answers) cut short by another
                // sequence: the answer's part, dropped. ST without a string:
                // the end of an answer whose start was dropped.
                if ((t.ch == '_' && t.cut > 2) || t.ch == '\\') {
                    i += t.ch == '_' ? t.cut : 2;
                    continue;
                }
                i += esc_with(t.ch, out);
                continue;
            case EscapeToken::String:
                if (t.complete) {
                    // Keys never come as string sequences: a whole one is
                    // the terminal's answer.
                    i += len;
                    continue;
                }
                if (!final) break;
                // Cut short for good: with a body, an answer's part, its
                // rest skipped if it still comes; alone, Esc P is Alt with
                // Shift and p, Esc _ and Esc ] are Esc and a typed character.
                if (len > 2) {
                    state.skipping = TermInputState::String;
                    i += len;
                } else {
                    i += esc_with(char32_t(uint8_t(t.intro)), out);
                }
                continue;
            case EscapeToken::Noise:
                // Longer than any key: an answer, its rest skipped (a CSI
                // cut short by an Esc has none).
                state.skipping = TermInputState::Csi;
                i += len;
                continue;
            case EscapeToken::Ss3:
                if (!t.complete) break;
                push_key(out, key_of(t.final, 0));
                i += len;
                continue;
            case EscapeToken::Csi:
                if (!t.complete) {
                    if (!final || len <= 2) break;
                    // Cut short for good with parameters: no key, an answer's
                    // part, its rest skipped if it still comes.
                    state.skipping = TermInputState::Csi;
                    i += len;
                    continue;
                }
                len = csi_key(b, i, t, out);
                if (len == 0) break;
                i += len;
                continue;
            case EscapeToken::Esc:
                if (!t.complete) break;
                push_key(out, kEsc);
                i += len;
                continue;
        }
        // A sequence still arriving: wait for the rest, or, when no more
        // can come, its Esc was the Esc key and the rest is typed.
        if (!final) break;
        push_key(out, kEsc);
        ++i;
    }
    b.erase(0, i);
}

}  // namespace pc
