// SPDX-License-Identifier: MIT
#pragma once
// The key codes the programs compare read_key's answers with: the characters
// of the ordinary keys, and the scan codes an extended key (read as 0 first)
// gives on the next read.

#include <cstdint>

constexpr uint8_t KEY_ENTER = 13;
constexpr uint8_t KEY_ESC = 27;
constexpr uint8_t KEY_SPACE = 32;

constexpr uint8_t SCAN_UP = 0x48;     // 72
constexpr uint8_t SCAN_LEFT = 0x4B;   // 75
constexpr uint8_t SCAN_RIGHT = 0x4D;  // 77
constexpr uint8_t SCAN_DOWN = 0x50;   // 80
