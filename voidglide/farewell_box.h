// SPDX-License-Identifier: MIT
#pragma once
// The closing screen of voidglide and crosswarp: a 68 x 9 framed box in the
// top-left corner of the text screen, blue, with a title in its top border,
// three lines of text and the credits. Call it once after text mode 3 is set;
// it prints and returns without waiting for a key.
//
// The two programs differ in the title and in how they leave the screen:
//  - FarewellVariant::voidglide: "Thanks for using Voidglide 4!"; the cursor
//    ends at column 1 of row 9 (the box's bottom row), white on blue.
//  - FarewellVariant::crosswarp: "Thanks for using this program!"; the cursor
//    ends at column 1 of row 10 (below the box), light grey on black.

enum class FarewellVariant { voidglide, crosswarp };

void farewell_box(FarewellVariant variant);
