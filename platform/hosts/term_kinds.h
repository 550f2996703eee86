#pragma once
// The kinds of picture the terminal back end can draw, and how it finds out
// which one the terminal shows best.
//
//   kitty       the kitty graphics protocol: the frame as a zlib-compressed
//               RGB image, replaced in place by its id
//   sixel       DEC sixel graphics: one colour register per DAC entry, the
//               frame at a whole scale, only the changed bands sent again
//   sextants    2 x 3 pixels a cell (U+1FB00 block), two colours a cell
//   quadrants   2 x 2 pixels a cell, two colours a cell
//   halfblocks  1 x 2 pixels a cell, both colours exact
//
// Every kind turns a frame (64,000 palette indices and the 6-bit DAC) into the
// bytes that bring the terminal from what it shows to that frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/term/detection.h"
#include "platform/hosts/term/picture_kind.h"

namespace pc {

// The terminal's size in cells and, where it is known, in pixels.
struct TermGeometry {
    int cols = 80, rows = 24;
    int cell_w = 0, cell_h = 0;  // pixels of one cell, 0 when unknown
};

class TermKind {
  public:
    virtual ~TermKind() = default;
    virtual PictureKind kind() const = 0;
    // A terminal of this size: the next frame is drawn in full.
    virtual void resize(const TermGeometry& g) = 0;
    // Forget what the terminal shows (a redraw in full follows).
    virtual void invalidate() = 0;
    // Appends what brings the terminal to this frame (nothing when it
    // already shows it).
    virtual void encode(const uint8_t* vram, const uint8_t (*dac)[3], std::string& out) = 0;
    // What removes the picture's images from the terminal and restores the
    // modes it set, as things stand (the graphics kinds; the blocks go with
    // the alternate screen).
    virtual std::string removal() const { return {}; }
    // Appends removal(); the terminal holds nothing of the picture after.
    virtual void remove(std::string& out) { out += removal(); }
};

// A kind (not Auto). truecolor: the block kinds give 24-bit colours, else
// the nearest of the 256-colour palette.
std::unique_ptr<TermKind> make_term_kind(PictureKind kind, bool truecolor);

// ------------------------------------------------------------ the blocks

// How a block kind draws one cell: GW x GH pixels in two colours. The
// pattern has bit (y * GW + x) set where the pixel takes the foreground.
// Returns the UTF-8 of the glyph (empty for the blank).
std::string block_glyph(int gw, int gh, unsigned pattern);

// The two of a cell's n colours (0xRRGGBB) that keep the most of it: the
// pair of the cell's own colours for which the pixels, each shown in the
// nearer of the two, differ least from the cell. Brighter pixels weigh
// more, so a single spark on black keeps its colour. pattern gets bit i set
// where pixel i takes `a`.
void pick_two_colours(const uint32_t* colours, int n, uint32_t& a, uint32_t& b, unsigned& pattern);

// ------------------------------------------------------------ the sixel image

// The sixel picture's whole scale for a terminal: the largest N with which
// 320N x 240N pixels fit in all rows but the last (so that the image never
// reaches the bottom line and the screen never scrolls); 0 when not even
// N = 1 fits or the cell size is unknown.
int sixel_scale(const TermGeometry& g);
// The largest N with which 320N x 240N fit in the whole screen (kitty, whose
// images never scroll the screen); 0 when none does or the size is unknown.
int kitty_scale(const TermGeometry& g);

// ------------------------------------------------------------ the output

// Frames for a terminal that may not keep up: what it cannot take now is
// kept and sent first; while anything is kept the back end encodes no new
// frame (it drops them), so the picture shown is never more than one frame
// behind and keys are read on time.
class TermOutput {
  public:
    explicit TermOutput(int fd) : fd_(fd) {}
    // Sends what it can of what is kept without blocking; true when all went.
    bool flush();
    // Keeps `bytes` after what is kept and sends what it can now.
    void send(const std::string& bytes);
    // Sends everything, waiting as long as needed (leaving the picture).
    void drain();
    bool busy() const { return at_ < kept_.size(); }
    size_t kept() const { return kept_.size() - at_; }

  private:
    int fd_;
    std::string kept_;
    size_t at_ = 0;
};

}  // namespace pc
