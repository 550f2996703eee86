// SPDX-License-Identifier: MIT
#pragma once
// Reads a live input (a capture device, the page's microphone) kept in a ring
// as it arrives: a little behind the newest sample, so that a burst of
// requests finds consecutive samples, re-anchored whenever the card's sample
// numbers drift out of that window.

#include <cstdint>

namespace pc {

class LiveRingReader {
  public:
    // Sample k, from a ring of `size` samples of which `written` have come.
    uint8_t sample(int64_t k, const uint8_t* ring, int64_t size, int64_t written);

  private:
    int64_t offset_ = 0;  // ring sample = card sample + offset
};

}  // namespace pc
