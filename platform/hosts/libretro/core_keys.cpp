// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/core_keys.h"

#include <libretro.h>

namespace pc::retro {

namespace {

using bios_key::function_key;

// The keys that type no character of their own; the rest are typed by the
// character the frontend gives with them.
constexpr keys::Row<unsigned> kTable[] = {
    {RETROK_ESCAPE, bios_key::kEsc},     {RETROK_RETURN, bios_key::kEnter},
    {RETROK_KP_ENTER, bios_key::kEnter}, {RETROK_BACKSPACE, bios_key::kBackspace},
    {RETROK_TAB, bios_key::kTab},        {RETROK_UP, bios_key::kUp},
    {RETROK_DOWN, bios_key::kDown},      {RETROK_LEFT, bios_key::kLeft},
    {RETROK_RIGHT, bios_key::kRight},    {RETROK_HOME, bios_key::kHome},
    {RETROK_END, bios_key::kEnd},        {RETROK_PAGEUP, bios_key::kPgUp},
    {RETROK_PAGEDOWN, bios_key::kPgDn},  {RETROK_INSERT, bios_key::kInsert},
    {RETROK_DELETE, bios_key::kDelete},  {RETROK_F1, function_key(1)},
    {RETROK_F2, function_key(2)},        {RETROK_F3, function_key(3)},
    {RETROK_F4, function_key(4)},        {RETROK_F5, function_key(5)},
    {RETROK_F6, function_key(6)},        {RETROK_F7, function_key(7)},
    {RETROK_F8, function_key(8)},        {RETROK_F9, function_key(9)},
    {RETROK_F10, function_key(10)},      {RETROK_F11, bios_key::kF11},
    {RETROK_F12, bios_key::kF12},        {RETROK_PAUSE, keys::kPause},
};

constexpr keys::MachineKeys kCoreMachineKeys{.pause = true};

}  // namespace

keys::Translation translate_key(unsigned keycode, uint32_t character, uint16_t modifiers) {
    keys::KeyPress press;
    press.key = keys::look_up(kTable, keycode);
    // Shift+Tab is a key of its own on the PC.
    if (keycode == RETROK_TAB && (modifiers & RETROKMOD_SHIFT)) press.key = bios_key::kShiftTab;
    // A printable key's code is the character on it (RETROK_a is 'a').
    press.label = keycode >= 32 && keycode < 127 ? char32_t(keycode) : 0;
    press.text = char32_t(character);
    press.ctrl = (modifiers & RETROKMOD_CTRL) != 0;
    press.alt = (modifiers & RETROKMOD_ALT) != 0;
    return keys::translate(press, kCoreMachineKeys);
}

}  // namespace pc::retro
