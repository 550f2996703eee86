// SPDX-License-Identifier: MIT
// The live inputs' ring, read a little behind what has arrived.

#include "platform/hosts/sound/live_ring.h"

#include "platform/devices/dsp_card.h"

namespace pc {

uint8_t LiveRingReader::sample(int64_t k, const uint8_t* ring, int64_t size, int64_t written) {
    constexpr int64_t kLag = kDspInputRate * 30 / 1000;
    constexpr int64_t kMaxLag = kDspInputRate * 60 / 1000;
    if (written == 0) return 128;
    int64_t newest = written - 1;
    int64_t i = k + offset_;
    if (i > newest || i < newest - kMaxLag) {
        offset_ = newest - kLag - k;
        i = k + offset_;
    }
    if (i < 0) return 128;
    return ring[size_t(i % size)];
}

}  // namespace pc
