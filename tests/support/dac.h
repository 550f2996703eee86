// SPDX-License-Identifier: MIT
#pragma once
// Palette entries read back through the toolkit, for the unit tests that run
// the toolkit in their own process.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolkit/display.h"

namespace m13test {

// A palette entry and the 6-bit red, green and blue it should hold.
struct DacEntry {
    int index, r, g, b;
};

// Each entry as get_dac reads it.
inline void expect_dac(const std::vector<DacEntry>& entries) {
    for (const auto& e : entries) {
        uint8_t r, g, b;
        get_dac(e.index, &r, &g, &b);
        EXPECT_EQ(r, e.r) << "entry " << e.index;
        EXPECT_EQ(g, e.g) << "entry " << e.index;
        EXPECT_EQ(b, e.b) << "entry " << e.index;
    }
}

}  // namespace m13test
