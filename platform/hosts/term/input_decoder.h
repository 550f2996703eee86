// SPDX-License-Identifier: MIT
#pragma once
// Decoding what is typed on a terminal: characters, the escape sequences of
// the arrow, editing and function keys, and mouse reports (SGR 1006 and the
// older X10 form), into BIOS key words and mouse events.
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct TermEvent {
    enum Kind { Key, MouseMove, MouseButton } kind = Key;
    uint16_t key = 0;      // BIOS key word (scan code << 8 | character)
    int col = 0, row = 0;  // 1-based cell of a mouse report
    int button = 0;        // 0 left, 1 middle, 2 right
    bool down = false;
};

// What the decoding carries from one call to the next. The terminal's
// answers (string sequences, CSI reports) are never keys: one too long to
// hold, or given up as cut short, has the rest of it skipped as it comes,
// to its end. The caller stops the skipping when the terminal has sent
// nothing for kCutAnswerGap (the rest is not coming).
struct TermInputState {
    enum Skip { Nothing, Csi, String } skipping = Nothing;
};
constexpr double kCutAnswerGap = 0.5;

// Decodes the complete input at the front of `bytes` into `out` and removes
// it. An escape sequence still arriving stays in `bytes` for the next call,
// unless `final` is set: then what is left is taken as typed (a lone Esc is
// the Esc key; a sequence with more than its introducer, an answer cut
// short, is dropped, and its rest skipped if it comes). At most
// kHeldInputLimit bytes of a sequence are ever held.
void decode_term_input(std::string& bytes, bool final, std::vector<TermEvent>& out,
                       TermInputState& state);
// The same for input that stands alone.
void decode_term_input(std::string& bytes, bool final, std::vector<TermEvent>& out);
constexpr size_t kHeldInputLimit = 256;

}  // namespace pc
