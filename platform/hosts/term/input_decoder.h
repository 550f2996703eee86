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

// Decodes the complete input at the front of `bytes` into `out` and removes
// it. An escape sequence still arriving stays in `bytes` for the next call,
// unless `final` is set: then what is left is taken as typed (a lone Esc is
// the Esc key).
void decode_term_input(std::string& bytes, bool final, std::vector<TermEvent>& out);

}  // namespace pc
