// SPDX-License-Identifier: MIT
#pragma once
// The kinds of picture the terminal can be given, by the names
// --term-picture takes: one table, which the options, the help and the
// terminal's display all read.

#include <string_view>

namespace pc {

enum class PictureKind { Auto, Kitty, Sixel, Sextants, Quadrants, Halfblocks };

struct PictureKindName {
    PictureKind kind;
    std::string_view name;
};

// "auto" first (ask the terminal), then the kinds from the most exact.
inline constexpr PictureKindName kPictureKinds[] = {
    {PictureKind::Auto, "auto"},           {PictureKind::Kitty, "kitty"},
    {PictureKind::Sixel, "sixel"},         {PictureKind::Sextants, "sextants"},
    {PictureKind::Quadrants, "quadrants"}, {PictureKind::Halfblocks, "halfblocks"},
};

// The kind of that name; false when there is none.
constexpr bool parse_picture_kind(std::string_view name, PictureKind& out) {
    for (const PictureKindName& k : kPictureKinds) {
        if (name == k.name) {
            out = k.kind;
            return true;
        }
    }
    return false;
}

constexpr std::string_view picture_kind_name(PictureKind kind) {
    for (const PictureKindName& k : kPictureKinds)
        if (k.kind == kind) return k.name;
    return "auto";
}

}  // namespace pc
