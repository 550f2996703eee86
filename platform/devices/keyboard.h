// SPDX-License-Identifier: MIT
#pragma once
// The BIOS keyboard buffer: 15 key words (scan code << 8 | character), and
// the second half of an extended key that the DOS runtime hands over as the
// next key. Typed text waits outside the buffer until there is room.

#include <cstdint>
#include <deque>
#include <string>

namespace pc {

class Keyboard {
  public:
    static constexpr int kBufferKeys = 15;

    // Puts a key word into the buffer; a full buffer drops the key, as the
    // BIOS does. 0 is no key and is dropped.
    void push(uint16_t word);
    // Types UTF-8 text: its characters enter the buffer as room allows; a
    // character the keyboard cannot type is dropped.
    void type_text(const std::string& utf8);
    bool typing_pending() const { return !typing_.empty(); }

    // A key, or the second half of an extended one, is waiting.
    bool has_key();
    // The next key as the DOS runtime reads it: the character, or 0 for an
    // extended key whose scan code the next call gives. Only when has_key().
    uint8_t read();

  private:
    void feed_typing();
    uint16_t pop();

    uint16_t ring_[kBufferKeys] = {};
    int head_ = 0, count_ = 0;
    int pending_scan_ = -1;        // second half of an extended key
    std::deque<uint16_t> typing_;  // typed text waiting for room
};

// The machine's keyboard (for the hosts' and tests' convenience).
void key_push(uint16_t word);
void key_type_text(const std::string& utf8);
bool key_typing_pending();
// The key word for a character typed on the host, 0 when the PC keyboard has
// no such key.
uint16_t key_word_for_char(char32_t ch);

}  // namespace pc
