#pragma once
// Where the 320 x 200 picture sits in a window of a given size: 4:3 like
// the CRT it was made for, centred, black bars around it.

namespace pc {

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// With `whole_steps`, the largest whole multiple of 320 x 240 that fits, or
// the largest 4:3 rectangle when not even one does; without, the largest 4:3
// rectangle (a screen saver's window is filled edge to edge).
PictureRect window_picture_rect(int window_w, int window_h, bool whole_steps);

}  // namespace pc
