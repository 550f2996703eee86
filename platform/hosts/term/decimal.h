// SPDX-License-Identifier: MIT
#pragma once
// Numbers in the escape sequences the picture sends: decimal, no padding.

#include <charconv>
#include <string>

namespace pc {

inline void append_int(std::string& out, int v) {
    char buf[12];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace pc
