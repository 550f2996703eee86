// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/core_pad.h"

#include <libretro.h>

#include <cctype>

#include "platform/devices/bios_keys.h"
#include "platform/machine/program_data.h"

namespace pc::retro {

namespace {

// Lays a program's key table out on the buttons of a libretro joypad. pad_buttons() cuts each key
// cell into groups, then into key names, and looks up the key word for each name. Groups of one
// key and groups of two are collected apart. Keys with a fixed place go first, then single keys
// fill the face buttons and pairs the shoulders, and what remains takes the buttons still free.
// Each step depends on what the earlier ones used up, so their order decides the layout, and no
// button is given twice.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// `by` must not be empty, or the search would never advance. Without a separator the whole string
// comes back as one part; empty parts are kept.
std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(by, start);
        parts.push_back(trim(s.substr(start, at - start)));
        if (at == std::string::npos) return parts;
        start = at + by.size();
    }
}

// A key as the table names it: a key name ("Space", "Up") or one character
// (letters as typed without Shift). 0 for what is no key ("mouse movement").
uint16_t word_for(const std::string& name) {
    if (name.size() == 1) {
        // The cast to uint8_t matters: tolower() is undefined for the negative values a plain char
        // can hold.
        char c = char(std::tolower(uint8_t(name[0])));
        return bios_key::for_char(char32_t(uint8_t(c)));
    }
    uint16_t word = 0;
    return bios_key::for_name(name, word) ? word : 0;
}

// The groups of a key cell: "Q/A, W/S, E/D" is three, "Esc, mouse
// movement" two; a comma that is a key (", / .") separates nothing.
std::vector<std::string> key_groups(const std::string& cell) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The first and last characters are never separators, which keeps both neighbour reads inside
    // the string. Writing the bound as i + 1 < size() also avoids wrapping below zero on an empty
    // cell.
    for (size_t i = 1; i + 1 < cell.size(); ++i) {
        if (cell[i] == ',' && cell[i - 1] != ' ' && cell[i + 1] == ' ') {
            parts.push_back(trim(cell.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(trim(cell.substr(start)));
    return parts;
}

// The keys of one group share one effect text. A pair is kept together so that it can land on a
// left and right shoulder button.
struct Group {
    std::vector<std::pair<std::string, uint16_t>> keys;  // one, or a pair
    std::string effect;
};

}  // namespace

std::vector<PadButton> pad_buttons(const std::string& key_table) {
    std::vector<PadButton> out;
    std::vector<Group> singles, pairs;
    auto add = [&](unsigned id, const std::string& name, uint16_t word, const std::string& what) {
        out.push_back({id, word, name + ": " + what});
    };
    auto rows = key_table_rows(key_table);
    for (size_t r = 1; r < rows.size(); ++r) {  // row 0 is the heading
        if (rows[r].size() < 2) continue;
        const std::string& effect = rows[r][1];
        for (const std::string& part : key_groups(rows[r][0])) {
            if (part == "arrows") {
                for (const char* a : {"Up", "Down", "Left", "Right"}) {
                    Group g;
                    g.keys.push_back({a, word_for(a)});
                    g.effect = effect;
                    singles.push_back(g);
                }
                continue;
            }
            Group g;
            g.effect = effect;
            std::vector<std::string> range = split(part, "..");
            // Only ranges between single characters are expanded: "1..4" becomes four singles with
            // the same effect.
            if (range.size() == 2 && range[0].size() == 1 && range[1].size() == 1) {
                for (char c = range[0][0]; c <= range[1][0]; ++c) {
                    Group one;
                    one.keys.push_back({std::string(1, c), word_for(std::string(1, c))});
                    one.effect = effect;
                    singles.push_back(one);
                }
                continue;
            }
            // Names that are no key drop out here, so a group of two names with one unknown counts
            // as a single. Groups left with no key, or with more than two, go in neither list.
            for (const std::string& k : split(part, "/"))
                if (uint16_t w = word_for(k)) g.keys.push_back({k, w});
            if (g.keys.size() == 1) singles.push_back(g);
            if (g.keys.size() == 2) pairs.push_back(g);
        }
    }
    // The arrows go on the D-pad and Esc on Select wherever the table has
    // them; the rest fill the buttons.
    auto take_fixed = [&](const std::string& name, uint16_t word, const std::string& effect) {
        struct Fixed {
            uint16_t word;
            unsigned id;
        };
        for (Fixed f : {Fixed{bios_key::kUp, RETRO_DEVICE_ID_JOYPAD_UP},
                        Fixed{bios_key::kDown, RETRO_DEVICE_ID_JOYPAD_DOWN},
                        Fixed{bios_key::kLeft, RETRO_DEVICE_ID_JOYPAD_LEFT},
                        Fixed{bios_key::kRight, RETRO_DEVICE_ID_JOYPAD_RIGHT},
                        Fixed{bios_key::kEsc, RETRO_DEVICE_ID_JOYPAD_SELECT}}) {
            if (f.word != word) continue;
            // The first effect given to a fixed button stays. A later mention still returns true,
            // so the key does not take a second button elsewhere.
            for (const PadButton& b : out)
                if (b.id == f.id) return true;
            add(f.id, name, word, effect);
            return true;
        }
        return false;
    };
    std::vector<Group> free_singles, free_pairs;
    for (const Group& g : singles)
        if (!take_fixed(g.keys[0].first, g.keys[0].second, g.effect)) free_singles.push_back(g);
    for (const Group& g : pairs) {
        // Both calls are made before the test, because joining them with && could skip the second
        // key. A pair with one fixed key counts as placed, and its other key gets no button.
        bool first = take_fixed(g.keys[0].first, g.keys[0].second, g.effect);
        bool second = take_fixed(g.keys[1].first, g.keys[1].second, g.effect);
        if (!first && !second) free_pairs.push_back(g);
    }
    add(RETRO_DEVICE_ID_JOYPAD_START, "F1", bios_key::function_key(1), "the program's keys");

    const unsigned faces[] = {RETRO_DEVICE_ID_JOYPAD_B, RETRO_DEVICE_ID_JOYPAD_A,
                              RETRO_DEVICE_ID_JOYPAD_Y, RETRO_DEVICE_ID_JOYPAD_X};
    const unsigned shoulders[][2] = {{RETRO_DEVICE_ID_JOYPAD_L, RETRO_DEVICE_ID_JOYPAD_R},
                                     {RETRO_DEVICE_ID_JOYPAD_L2, RETRO_DEVICE_ID_JOYPAD_R2},
                                     {RETRO_DEVICE_ID_JOYPAD_L3, RETRO_DEVICE_ID_JOYPAD_R3}};
    std::vector<unsigned> free_ids;
    // s and p carry on past their loops: afterwards they mark the first single and the first pair
    // without a button.
    size_t s = 0;
    for (unsigned id : faces) {
        if (s < free_singles.size()) {
            // Bound before s++ runs in the call below, so the order in which the arguments are
            // evaluated does not matter.
            const auto& k = free_singles[s].keys[0];
            add(id, k.first, k.second, free_singles[s++].effect);
        } else {
            free_ids.push_back(id);
        }
    }
    size_t p = 0;
    for (const auto& pair : shoulders) {
        if (p < free_pairs.size()) {
            const Group& g = free_pairs[p++];
            add(pair[0], g.keys[0].first, g.keys[0].second, g.effect);
            add(pair[1], g.keys[1].first, g.keys[1].second, g.effect);
        } else {
            free_ids.push_back(pair[0]);
            free_ids.push_back(pair[1]);
        }
    }
    // What did not fit where it belongs takes the buttons still free, in
    // the table's order.
    std::vector<std::pair<std::string, uint16_t>> left;
    std::vector<std::string> left_effects;
    for (; s < free_singles.size(); ++s) {
        left.push_back(free_singles[s].keys[0]);
        left_effects.push_back(free_singles[s].effect);
    }
    // Leftover pairs are broken up here. They exist only when all the shoulders are taken, so they
    // can find only face buttons; leftover singles likewise find only shoulders.
    for (; p < free_pairs.size(); ++p) {
        for (const auto& k : free_pairs[p].keys) {
            left.push_back(k);
            left_effects.push_back(free_pairs[p].effect);
        }
    }
    // With one single and five pairs, the single takes B and three pairs fill the shoulders. The
    // other two pairs leave four keys for A, Y and X, so the last key gets no button.
    for (size_t i = 0; i < left.size() && i < free_ids.size(); ++i)
        add(free_ids[i], left[i].first, left[i].second, left_effects[i]);
    return out;
}

}  // namespace pc::retro
