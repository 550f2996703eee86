// SPDX-License-Identifier: MIT
#pragma once
// Finding out what the terminal can show: the queries and their answers
// (read through the escape scanner), the kind of picture chosen from them
// and the size of a cell in pixels.

#include <string>

#include "platform/hosts/term/picture_encoder.h"
#include "platform/hosts/term/picture_kind.h"

namespace pc {

// What the terminal said about itself.
struct TermAnswers {
    bool kitty_graphics = false;       // answered the graphics query OK
    bool kitty_frames = false;         // and an edit of an image it holds OK
    bool sixel = false;                // primary device attributes include 4
    bool device_attributes = false;    // the primary device attributes came
    int cell_w = 0, cell_h = 0;        // CSI 16 t: a cell in pixels
    int win_w = 0, win_h = 0;          // CSI 14 t: the text area in pixels
    int graphic_w = 0, graphic_h = 0;  // the largest sixel image it draws
    int private_registers = 0;         // mode 1070: 0 unknown or fixed, 1 set, 2 reset
};

// The queries: kitty graphics (a=q) and an edit of a one-pixel image (a=f,
// sent, edited and deleted again), cell size, window size, the largest
// sixel image, whether each sixel image has colour registers of its own,
// then the primary device attributes, which every terminal answers, last.
extern const char kTermQueries[];
// The same without the kitty query, for terminals known to print what they
// do not understand (the Linux console).
extern const char kTermQueriesPlain[];

// Takes the answers out of what the terminal sent; what is left (keys typed
// meanwhile, a partial answer) stays in `input`. Returns true once the
// device attributes, the last answer, have come.
bool parse_term_answers(std::string& input, TermAnswers& answers);

// The input ends inside an escape sequence that may be an answer still
// arriving.
bool answer_under_way(const std::string& input);

// Sends the queries to the terminal (in_fd, out_fd: in raw mode) and reads
// the answers until the device attributes come or timeout_ms pass; an
// answer under way then gets a little longer to end, and no more is read
// than the answers can take up. Bytes that were no answer (keys typed
// meanwhile, the start of an answer too late or too long) are appended to
// `leftover`, for the key decoder, which never takes an answer as keys.
TermAnswers ask_terminal(int in_fd, int out_fd, int timeout_ms, std::string& leftover,
                         const char* queries = kTermQueries);

// The kind for a terminal that answered so (Auto asks for the best one):
// kitty graphics where they were answered OK, sixel where attribute 4 was
// and the cell size is known (from the answers or, cell_size_known, from the
// kernel), quadrants otherwise.
PictureKind choose_picture_kind(PictureKind forced, const TermAnswers& answers,
                                bool cell_size_known);

// The cell size from the answers, or from the window's pixel size over its
// cells; 0 where unknown.
void answers_cell_size(const TermAnswers& a, int cols, int rows, int& cell_w, int& cell_h);

// What a screen can be: a text area of at most 8192 pixels each way (an 8K
// screen is 7680 x 4320) and 2048 cells each way. Sizes from the terminal,
// its answers or the kernel, are held to these, the cell size to what
// leaves the text area inside them.
constexpr int kMaxScreenPixels = 8192;
constexpr int kMaxScreenCells = 2048;
void hold_to_screen(TermGeometry& g);

}  // namespace pc
