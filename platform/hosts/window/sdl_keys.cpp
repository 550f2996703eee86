// SPDX-License-Identifier: MIT
// The window's key table: SDL keycodes as the PC's keys (sdl_keys.h).

#include "platform/hosts/window/sdl_keys.h"

namespace pc {

namespace {

using bios_key::function_key;

// The keys that type no character of their own; the rest come as text.
constexpr keys::Row<SDL_Keycode> kTable[] = {
    {SDLK_ESCAPE, bios_key::kEsc},     {SDLK_RETURN, bios_key::kEnter},
    {SDLK_KP_ENTER, bios_key::kEnter}, {SDLK_BACKSPACE, bios_key::kBackspace},
    {SDLK_TAB, bios_key::kTab},        {SDLK_UP, bios_key::kUp},
    {SDLK_DOWN, bios_key::kDown},      {SDLK_LEFT, bios_key::kLeft},
    {SDLK_RIGHT, bios_key::kRight},    {SDLK_HOME, bios_key::kHome},
    {SDLK_END, bios_key::kEnd},        {SDLK_PAGEUP, bios_key::kPgUp},
    {SDLK_PAGEDOWN, bios_key::kPgDn},  {SDLK_INSERT, bios_key::kInsert},
    {SDLK_DELETE, bios_key::kDelete},  {SDLK_F1, function_key(1)},
    {SDLK_F2, function_key(2)},        {SDLK_F3, function_key(3)},
    {SDLK_F4, function_key(4)},        {SDLK_F5, function_key(5)},
    {SDLK_F6, function_key(6)},        {SDLK_F7, function_key(7)},
    {SDLK_F8, function_key(8)},        {SDLK_F9, function_key(9)},
    {SDLK_F10, function_key(10)},      {SDLK_F11, bios_key::kF11},
    {SDLK_F12, bios_key::kF12},        {SDLK_PAUSE, keys::kPause},
};

}  // namespace

keys::Translation translate_key(const SDL_KeyboardEvent& e) {
    SDL_Keycode k = e.keysym.sym;
    keys::KeyPress press;
    press.key = keys::look_up(kTable, k);
    // A printable key's code is the character on it in the keyboard's layout.
    press.label = (k & SDLK_SCANCODE_MASK) ? 0 : char32_t(k);
    press.ctrl = e.keysym.mod & KMOD_CTRL;
    press.alt = e.keysym.mod & KMOD_ALT;
    press.shift = e.keysym.mod & KMOD_SHIFT;
    press.repeat = e.repeat != 0;
    return keys::translate(press, kWindowMachineKeys);
}

}  // namespace pc
