// SPDX-License-Identifier: MIT
#pragma once
// The rules that turn a key of the host's keyboard into what the PC sees,
// the same for every host. A host looks its own key codes up in a table of
// its own (SDL keycodes, the page's key names, a frontend's codes) and
// hands the press to `translate`, which applies the rest:
//
//   - the machine's own keys, which the host carries out, acting once per
//     press: F11 and Alt+Enter full screen, F12 a screenshot, Shift+F12 a
//     recording begun or ended, Pause the machine standing still; a host
//     without one of them passes F11, Enter or F12 on as the PC's key (a
//     host without the record key takes Shift+F12 as F12). F1 and F2 are
//     ordinary keys: the machine itself shows the help and the frame-rate
//     line on them.
//   - Alt with a letter or digit: the extended key of that key
//     (bios_key::with_alt); Ctrl with a letter: its control character.
//     With Alt or Ctrl held nothing else is typed, as on the PC.
//   - a typed character: its key word (bios_key::for_char).

#include <cstdint>

#include "platform/devices/bios_keys.h"

namespace pc::keys {

// What a key of the host's keyboard is on the PC: its BIOS key word, or
// Pause, which has none (the BIOS acts on it and puts nothing in the
// buffer). Neither: the key is not in the host's table.
struct PcKey {
    uint16_t word = 0;
    bool pause = false;

    constexpr PcKey() = default;
    constexpr PcKey(uint16_t w) : word(w) {}
    static constexpr PcKey pause_key() {
        PcKey k;
        k.pause = true;
        return k;
    }
    constexpr bool known() const { return word != 0 || pause; }
};

inline constexpr PcKey kPause = PcKey::pause_key();

// One row of a host's key table: the host's code for a key and what that
// key is on the PC.
template <class Code>
struct Row {
    Code code;
    PcKey key;
};

// The PC key for `code` in a host's table (an array of rows); an unknown
// key when it is not there.
template <class Table, class Probe>
constexpr PcKey look_up(const Table& table, const Probe& code) {
    for (const auto& row : table)
        if (row.code == code) return row.key;
    return {};
}

// One key press as the host saw it, its code already looked up.
struct KeyPress {
    PcKey key;           // from the host's table
    char32_t label = 0;  // the character on the key, for Alt and Ctrl chords
    // The character it types. A host whose typing comes as text events of
    // their own (SDL's) leaves it 0 here and makes each typed character a
    // press of its own with only `text` (and the modifiers) set.
    char32_t text = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool repeat = false;  // the key held down
};

// The machine's own keys that a host carries out.
struct MachineKeys {
    bool full_screen = false;
    bool screenshot = false;
    bool pause = false;
    bool record = false;
};

enum class Action { None, Key, FullScreen, Screenshot, Pause, Record };

struct Translation {
    Action action = Action::None;
    uint16_t word = 0;  // the key word for Action::Key
};

Translation translate(const KeyPress& press, const MachineKeys& host);

}  // namespace pc::keys
