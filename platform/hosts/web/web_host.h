// SPDX-License-Identifier: MIT
#pragma once
// The browser host: the machine inside a web page. The frame goes to a
// <canvas> at each retrace, the text screen to an 80 x 25 block of the page,
// keys and the mouse come from the page's events, the speaker sounds through
// Web Audio, the sound card hears the page's microphone (or a dropped WAV).
//
// The programs' loops block; the page must not. The machine's pacing points
// (a sleep while virtual time is ahead of the wall clock, a key wait) are
// where this host hands control back to the browser's event loop: each is an
// Asyncify suspension of the whole call stack, resumed at the browser's next
// animation frame (or by a timer, for a longer wait), so the program's loop
// goes on where it stopped and its work falls in step with the page's
// drawing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/hosts/host.h"

namespace pc {

class SoundInput;
struct SoundSource;

// The browser host. make_live_host (platform/hosts/live_host.h) gives it in
// the browser build, so the machine's own entry starts it like any live host.
std::unique_ptr<Host> make_web_host();

// The key word for a key the page reports: its KeyboardEvent.key name (a
// character, or "ArrowUp", "F1", "Escape", ...) and whether Ctrl or Alt was
// held, through the rules every host shares (platform/hosts/keys.h). 0 when
// the PC keyboard has no such key.
uint16_t web_key_word(const std::string& key, bool ctrl, bool alt);

// What the sound card hears in the page (web_audio_in.cpp): the generated
// sources as in every host, the page's microphone (or a WAV dropped on the
// page) for the rest.
std::unique_ptr<SoundInput> open_page_sound_input(const SoundSource& source);

}  // namespace pc
