// SPDX-License-Identifier: MIT
#pragma once
// Answers no terminal should give, for the tests that check they are never
// taken as keys: a graphics answer with a body of `length` bytes, and the
// device attributes with `count` attributes.

#include <string>

namespace m13test {

inline std::string huge_graphics_answer(size_t length) {
    return "\x1b_Gi=31;" + std::string(length, 'A') + "\x1b\\";
}

inline std::string huge_attributes_answer(int count) {
    std::string s = "\x1b[?62";
    for (int i = 0; i < count; ++i) s += ";4";
    return s + "c";
}

}  // namespace m13test
