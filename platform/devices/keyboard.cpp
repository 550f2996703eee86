// SPDX-License-Identifier: MIT
#include "platform/devices/keyboard.h"

#include "platform/devices/bios_keys.h"
#include "platform/devices/cp437.h"

namespace pc {

// Keys wait in two places: a ring of 15 words that push fills and pop empties, and an unbounded
// queue of typed text that feed_typing drains into the ring, in order, as slots free up. A pushed
// key goes straight to the ring, ahead of text still waiting. read spreads an extended key over
// two calls through pending_scan_, which has_key counts as a waiting key.
void Keyboard::feed_typing() {
    while (!typing_.empty() && count_ < kBufferKeys) {
        ring_[(head_ + count_) % kBufferKeys] = typing_.front();
        typing_.pop_front();
        ++count_;
    }
}

void Keyboard::push(uint16_t word) {
    if (word == 0 || count_ == kBufferKeys) return;
    ring_[(head_ + count_) % kBufferKeys] = word;
    ++count_;
}

void Keyboard::type_text(const std::string& utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        size_t len = utf8_decode(utf8.data() + i, utf8.size() - i, cp);
        if (len == 0) break;  // cut short: nothing more to type
        i += len;
        if (uint16_t w = bios_key::for_char(cp)) typing_.push_back(w);
    }
    feed_typing();
}

bool Keyboard::has_key() {
    feed_typing();
    return pending_scan_ >= 0 || count_ > 0;
}

uint16_t Keyboard::pop() {
    uint16_t w = ring_[head_];
    head_ = (head_ + 1) % kBufferKeys;
    --count_;
    feed_typing();
    return w;
}

uint8_t Keyboard::read() {
    if (pending_scan_ >= 0) {
        uint8_t s = uint8_t(pending_scan_);
        pending_scan_ = -1;
        return s;
    }
    uint16_t w = pop();
    uint8_t ch = uint8_t(w & 0xFF);
    // Word 0x4800 has no character, so this call gives 0 and the next gives 0x48.
    if (ch == 0 || ch == 0xE0) {
        pending_scan_ = w >> 8;
        return 0;
    }
    return ch;
}

uint16_t key_word_for_char(char32_t ch) {
    return bios_key::for_char(ch);
}

}  // namespace pc
