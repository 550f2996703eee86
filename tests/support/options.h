// SPDX-License-Identifier: MIT
#pragma once
// The machine's command line parsed as a program started with ARGS would see
// it, for the tests of the options (they link the platform).

#include <string>
#include <vector>

#include "platform/machine/options.h"

namespace m13test {

inline pc::ParseResult parse(std::vector<std::string> args, pc::Options& o) {
    std::vector<char*> argv;
    static std::string prog = "fireworks";
    argv.push_back(prog.data());
    for (auto& a : args) argv.push_back(a.data());
    return pc::parse_options(int(argv.size()), argv.data(), o);
}

}  // namespace m13test
