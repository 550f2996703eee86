// SPDX-License-Identifier: MIT
#pragma once
// The RetroPad as a program's keys, made from its key table (keys.txt): the
// D-pad is the arrow keys, Select is Esc, Start the machine's F1 (the keys
// shown over the picture), and the program's other keys, in the order of
// its table, go on the face buttons (single keys) and the shoulder pairs
// (pairs such as "+ / -"), spilling over to whatever is still free.

#include <cstdint>
#include <string>
#include <vector>

namespace pc::retro {

struct PadButton {
    unsigned id;  // RETRO_DEVICE_ID_JOYPAD_*
    uint16_t word;
    std::string description;  // "Space: new scene", for the frontend's menu
};

std::vector<PadButton> pad_buttons(const std::string& key_table);

}  // namespace pc::retro
