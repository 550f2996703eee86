#pragma once
// The BIOS keyboard buffer (15 key words) and the host's key sources.
#include <cstdint>
#include <string>

namespace pc {

// Puts a key word (scan code << 8 | character) into the BIOS buffer; a full
// buffer drops the key, as the BIOS does.
void key_push(uint16_t word);
// Types a string: its characters enter the buffer as room allows.
void key_type_text(const std::string& text);
bool key_typing_pending();
// Reads keys from the terminal while the program is in text mode.
void keyboard_poll_host();
bool stdin_ended();
void keyboard_restore_terminal();
// The key word for a character typed on the host (UTF-8 decoded already),
// 0 when the PC keyboard has no such key.
uint16_t key_word_for_char(char32_t ch);

}  // namespace pc
