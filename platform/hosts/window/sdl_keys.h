// SPDX-License-Identifier: MIT
#pragma once
// The window's keyboard: the one table of SDL keycodes as the PC's keys,
// and SDL's key and text events as key presses for the rules every host
// shares (platform/hosts/keys.h).

#include <SDL.h>

#include <cstring>

#include "platform/devices/cp437.h"
#include "platform/hosts/keys.h"

namespace pc {

// The window carries out all of the machine's own keys.
inline constexpr keys::MachineKeys kWindowMachineKeys{
    .full_screen = true, .screenshot = true, .pause = true, .record = true};

// A key pressed: its keycode through the table, the character on it for
// Alt and Ctrl. What it types comes as a text event of its own.
keys::Translation translate_key(const SDL_KeyboardEvent& e);

// Typed text, which SDL sends as UTF-8 so that "+" is "+" on every layout:
// each character translated with the modifiers held now, f(translation)
// for each.
template <class F>
void translate_text(const SDL_TextInputEvent& e, F&& f) {
    Uint16 mods = SDL_GetModState();
    keys::KeyPress press;
    press.ctrl = mods & KMOD_CTRL;
    press.alt = mods & KMOD_ALT;
    size_t n = std::strlen(e.text);
    for (size_t i = 0; i < n;) {
        size_t len = utf8_decode(e.text + i, n - i, press.text);
        if (len == 0) break;
        i += len;
        f(keys::translate(press, kWindowMachineKeys));
    }
}

}  // namespace pc
