#pragma once
// The frontend's keyboard (libretro's RETROK_ key codes, the character a
// key typed and the modifiers held) as the PC's keys: the one table of key
// words (platform/devices/bios_keys.h) with the frontend's codes beside it.

#include <cstdint>

namespace pc::retro {

struct KeyAction {
    enum Kind { None, Key, Pause } kind = None;
    uint16_t word = 0;  // the BIOS key word for Key
};

// What a key going down does. Keys that type a character give that
// character's key (so "+" works on every layout); Esc, Enter, the arrows,
// the function and editing keys give their own; Ctrl and Alt with a letter
// or digit give the control character and the Alt key. A key whose
// character comes in an event of its own gives nothing.
KeyAction key_action(unsigned keycode, uint32_t character, uint16_t modifiers);

}  // namespace pc::retro
