// SPDX-License-Identifier: MIT
// libFuzzer target: anything a terminal may answer to the queries, coming in
// reads at the places the input's first byte chooses, through the reading of
// the answers, the choice of the picture and its fitting to the size the
// answers give (the graphics kinds, at a terminal size the next two bytes
// choose). The answers must stay inside their buffers, never grow what they
// were given, and leave sizes a screen can have; the fitting must not
// overflow.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/hosts/term/detection.h"
#include "platform/hosts/term/picture_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t chunk = size_t(data[0] % 64) + 1;
    const int cols = 1 + data[1] * 2, rows = 1 + data[2];
    const std::string said(reinterpret_cast<const char*>(data + 3), size - 3);
    pc::TermAnswers answers;
    std::string got;
    for (size_t at = 0; at < said.size(); at += chunk) {
        got.append(said, at, chunk);
        size_t before = got.size();
        bool done = pc::parse_term_answers(got, answers);
        if (got.size() > before) std::abort();
        (void)pc::answer_under_way(got);
        if (done) break;
    }
    pc::TermGeometry g;
    g.cols = cols;
    g.rows = rows;
    pc::answers_cell_size(answers, cols, rows, g.cell_w, g.cell_h);
    pc::hold_to_screen(g);
    if (int64_t(g.cols) * g.cell_w > pc::kMaxScreenPixels ||
        int64_t(g.rows) * g.cell_h > pc::kMaxScreenPixels)
        std::abort();
    pc::PictureKind kind = pc::choose_picture_kind(pc::PictureKind::Auto, answers, false);
    if (kind == pc::PictureKind::Kitty && !answers.kitty_graphics) std::abort();
    for (pc::PictureKind k : {pc::PictureKind::Kitty, pc::PictureKind::Sixel}) {
        std::unique_ptr<pc::PictureEncoder> e = pc::make_picture_encoder(k, true);
        e->resize(g);
    }
    return 0;
}
