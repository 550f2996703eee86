// SPDX-License-Identifier: MIT
// The host-neutral key rules (keys.h): a looked-up key press to the PC's key
// word or to one of the machine's own keys.

#include "platform/hosts/keys.h"

namespace pc::keys {

namespace {

Translation key(uint16_t word) {
    return word ? Translation{Action::Key, word} : Translation{};
}

// A machine key acts once however long it is held.
Translation machine(Action action, bool repeat) {
    return repeat ? Translation{} : Translation{action, 0};
}

// Ctrl with a letter of either case: its control character, 1 for A to 26
// for Z; 0 for other characters.
uint16_t with_ctrl(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') return uint16_t(ch - 'a' + 1);
    if (ch >= 'A' && ch <= 'Z') return uint16_t(ch - 'A' + 1);
    return 0;
}

}  // namespace

Translation translate(const KeyPress& press, const MachineKeys& host) {
    const PcKey& k = press.key;
    if (k.pause) return host.pause ? machine(Action::Pause, press.repeat) : Translation{};
    bool full_screen = k.word == bios_key::kF11 || (k.word == bios_key::kEnter && press.alt);
    if (full_screen && host.full_screen) return machine(Action::FullScreen, press.repeat);
    if (k.word == bios_key::kF12 && press.shift && host.record)
        return machine(Action::Record, press.repeat);
    if (k.word == bios_key::kF12 && host.screenshot)
        return machine(Action::Screenshot, press.repeat);
    if (k.word) return key(k.word);
    // Alt before Ctrl, as the PC's keyboard routine tests them.
    if (press.alt) return key(bios_key::with_alt(press.label));
    if (press.ctrl) return key(with_ctrl(press.label));
    return press.text ? key(bios_key::for_char(press.text)) : Translation{};
}

}  // namespace pc::keys
