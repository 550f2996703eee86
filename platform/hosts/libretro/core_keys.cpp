#include "platform/hosts/libretro/core_keys.h"

#include <libretro.h>

#include "platform/devices/bios_keys.h"

namespace pc::retro {

namespace {

struct CodeName {
    unsigned code;
    const char* name;  // as bios_key::kNamed names it
};

// clang-format off
constexpr CodeName kNamedCodes[] = {
    {RETROK_ESCAPE, "Esc"},      {RETROK_RETURN, "Enter"},   {RETROK_KP_ENTER, "Enter"},
    {RETROK_BACKSPACE, "Backspace"}, {RETROK_TAB, "Tab"},
    {RETROK_UP, "Up"},           {RETROK_DOWN, "Down"},      {RETROK_LEFT, "Left"},
    {RETROK_RIGHT, "Right"},     {RETROK_HOME, "Home"},      {RETROK_END, "End"},
    {RETROK_PAGEUP, "PgUp"},     {RETROK_PAGEDOWN, "PgDn"},  {RETROK_INSERT, "Insert"},
    {RETROK_DELETE, "Delete"},
    {RETROK_F1, "F1"},   {RETROK_F2, "F2"},   {RETROK_F3, "F3"},   {RETROK_F4, "F4"},
    {RETROK_F5, "F5"},   {RETROK_F6, "F6"},   {RETROK_F7, "F7"},   {RETROK_F8, "F8"},
    {RETROK_F9, "F9"},   {RETROK_F10, "F10"}, {RETROK_F11, "F11"}, {RETROK_F12, "F12"},
};
// clang-format on

}  // namespace

KeyAction key_action(unsigned keycode, uint32_t character, uint16_t modifiers) {
    if (keycode == RETROK_PAUSE) return {KeyAction::Pause, 0};
    for (const CodeName& c : kNamedCodes) {
        if (c.code != keycode) continue;
        uint16_t word = 0;
        bios_key::for_name(c.name, word);
        if (word == bios_key::kTab && (modifiers & RETROKMOD_SHIFT)) word = bios_key::kShiftTab;
        return {KeyAction::Key, word};
    }
    bool letter = keycode >= RETROK_a && keycode <= RETROK_z;
    bool digit = keycode >= RETROK_0 && keycode <= RETROK_9;
    if ((modifiers & RETROKMOD_ALT) && (letter || digit))
        return {KeyAction::Key, bios_key::with_alt(char32_t(keycode))};
    if ((modifiers & RETROKMOD_CTRL) && letter)
        return {KeyAction::Key, uint16_t(keycode - RETROK_a + 1)};
    if (character != 0) {
        uint16_t word = bios_key::for_char(char32_t(character));
        if (word) return {KeyAction::Key, word};
    }
    return {};
}

}  // namespace pc::retro
