#pragma once
// The frame as a terminal shows it: half-block characters (two pixels a cell,
// the upper one in the foreground colour, the lower one in the background
// colour), 4:3, centred, only the cells that changed rewritten.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace pc {

// Where the picture sits in a terminal of cols x rows cells. A cell is taken
// as twice as tall as wide, so the picture's pixels are square and its
// width in cells is 8/3 of its height.
struct TermLayout {
    int cols = 0, rows = 0;     // the terminal
    int width = 0, height = 0;  // the picture, in cells
    int left = 0, top = 0;      // 0-based cell of its upper left corner
};
TermLayout fit_picture(int cols, int rows);

// The nearest colour of the 256-colour palette's 6 x 6 x 6 cube and grey
// ramp (16..255; the first 16 follow the user's theme and are left out).
uint8_t nearest_xterm256(uint8_t r, uint8_t g, uint8_t b);

// Turns frames into the bytes that bring the terminal from the picture it
// shows to the new one.
class TermPicture {
  public:
    // A terminal of this size: the next frame is drawn in full.
    void resize(int cols, int rows);
    // Forget what the terminal shows (a redraw in full follows).
    void invalidate();
    const TermLayout& layout() const { return layout_; }
    // Appends the escape sequences and characters for this frame.
    void encode(const uint8_t* vram, const uint8_t (*dac)[3], bool truecolor, std::string& out);

  private:
    // A terminal colour: 0xRRGGBB, or 0x1000000 + a 256-colour index.
    using Colour = uint32_t;
    static constexpr Colour kUnknown = 0xFFFFFFFF;

    void set_colours(Colour fg, Colour bg, std::string& out);
    void move_to(int col, int row, std::string& out);

    TermLayout layout_;
    std::vector<int> x_begin_, x_end_;  // source columns of each cell column
    std::vector<int> y_begin_, y_end_;  // source rows of each half-cell row
    std::vector<Colour> shown_;         // two per cell: upper, lower
    bool full_ = true;                  // clear and draw everything next
    Colour fg_ = kUnknown, bg_ = kUnknown;
    int cur_col_ = -1, cur_row_ = -1;  // the cursor, -1 when unknown
};

}  // namespace pc
