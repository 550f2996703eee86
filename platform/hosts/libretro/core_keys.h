// SPDX-License-Identifier: MIT
#pragma once
// The frontend's keyboard (libretro's RETROK_ key codes, the character a
// key typed and the modifiers held) as the PC's keys: the core's table of
// key codes on the host-neutral key rules (platform/hosts/keys.h). Of the
// machine's own keys the core carries out Pause; full screen and
// screenshots are the frontend's, so F11, Alt+Enter and F12 reach the
// program as the PC's keys. F1 is the machine's key help, as everywhere.

#include <cstdint>

#include "platform/hosts/keys.h"

namespace pc::retro {

// What a key going down does.
keys::Translation translate_key(unsigned keycode, uint32_t character, uint16_t modifiers);

}  // namespace pc::retro
