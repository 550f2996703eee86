// SPDX-License-Identifier: MIT
// The terminal's answers to what it can show, and the choice made from them
// (detection.h).

#include "platform/hosts/term/detection.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/hosts/term/escape_scanner.h"

namespace pc {

const char kTermQueries[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b_Ga=t,i=32,s=1,v=1,f=24,q=2;AAAA\x1b\\\x1b_Ga=f,r=1,i=32,s=1,v=1,f=24;AAAA\x1b\\"
    "\x1b_Ga=d,d=I,i=32,q=2\x1b\\\x1b[16t\x1b[14t\x1b[?2;4;0S\x1b[?1070$p\x1b[c";
const char kTermQueriesPlain[] = "\x1b[16t\x1b[14t\x1b[c";

namespace {

// An answer begun within the wait gets this much more time (ms) to end.
constexpr int kAnswerEndMs = 200;
// All the answers together are never longer than this (bytes): what comes
// beyond is no answer to read, and is left to the key decoder to skip.
constexpr size_t kAnswersLimit = 4096;

// The graphics answer to the query of id 31, cut short by the next answer:
// nothing is known from it.
bool cut_graphics_answer(const EscapeToken& t, std::string_view input, size_t at) {
    return t.kind == EscapeToken::EscByte && t.ch == '_' && t.cut > 2 &&
           input.substr(at + 2, 5) == "Gi=31";
}

// Takes in what one token says; false when it is no answer to the queries.
bool take_answer(const EscapeToken& t, TermAnswers& a, std::vector<int>& p) {
    if (t.kind == EscapeToken::String) {
        // Esc _ G ... Esc \: the graphics answers to the query (id 31) and
        // to the edit (id 32).
        std::string_view id = t.params.substr(0, 5);
        if (t.intro != '_' || (id != "Gi=31" && id != "Gi=32")) return false;
        (id == "Gi=31" ? a.kitty_graphics : a.kitty_frames) =
            t.params.find(";OK") != std::string_view::npos;
        return true;
    }
    if (t.kind != EscapeToken::Csi) return false;
    if (t.final == 'c' && t.prefix == '?' && csi_numbers(t.params, p)) {
        a.device_attributes = true;
        for (size_t k = 1; k < p.size(); ++k) a.sixel |= p[k] == 4;
        return true;
    }
    // CSI ? 2 ; 0 ; W ; H S: the largest sixel image (status 0: read).
    if (t.final == 'S' && t.prefix == '?' && csi_numbers(t.params, p) && p.size() >= 2 &&
        p[0] == 2) {
        if (p.size() == 4 && p[1] == 0 && p[2] > 0 && p[3] > 0) {
            a.graphic_w = p[2];
            a.graphic_h = p[3];
        }
        return true;
    }
    // CSI ? 1070 ; Ps $ y: the state of the private colour registers' mode.
    if (t.final == 'y' && t.prefix == '?' && t.params.size() > 1 && t.params.back() == '$' &&
        csi_numbers(t.params.substr(0, t.params.size() - 1), p) && p.size() == 2 && p[0] == 1070) {
        // Permanently reset (4) is shared registers too; permanently set
        // (3) cannot be changed, as good as unknown.
        a.private_registers = p[1] == 1 ? 1 : p[1] == 2 || p[1] == 4 ? 2 : 0;
        return true;
    }
    if (t.final == 't' && t.prefix == 0 && csi_numbers(t.params, p) && p.size() == 3 &&
        (p[0] == 6 || p[0] == 4)) {
        if (p[0] == 6) {
            a.cell_h = p[1];
            a.cell_w = p[2];
        } else {
            a.win_h = p[1];
            a.win_w = p[2];
        }
        return true;
    }
    return false;
}

}  // namespace

bool parse_term_answers(std::string& input, TermAnswers& a) {
    std::string rest;
    std::vector<int> p;
    bool done = false;
    size_t i = 0;
    while (i < input.size()) {
        EscapeToken t = scan_escape(input, i);
        if (!t.complete) break;  // the rest may be an answer still arriving
        if (cut_graphics_answer(t, input, i)) {
            i += t.cut;
            continue;
        }
        if (take_answer(t, a, p))
            done |= t.final == 'c';
        else
            rest.append(input, i, t.length);
        i += t.length;
    }
    input = rest + input.substr(i);
    return done;
}

bool answer_under_way(const std::string& input) {
    for (size_t i = 0; i < input.size();) {
        EscapeToken t = scan_escape(input, i);
        if (!t.complete) return t.kind == EscapeToken::Csi || t.kind == EscapeToken::String;
        i += t.length;
    }
    return false;
}

void hold_to_screen(TermGeometry& g) {
    g.cols = std::clamp(g.cols, 1, kMaxScreenCells);
    g.rows = std::clamp(g.rows, 1, kMaxScreenCells);
    if (g.cell_w <= 0 || g.cell_h <= 0) {
        g.cell_w = g.cell_h = 0;
        return;
    }
    g.cell_w = std::min(g.cell_w, std::max(1, kMaxScreenPixels / g.cols));
    g.cell_h = std::min(g.cell_h, std::max(1, kMaxScreenPixels / g.rows));
}

void answers_cell_size(const TermAnswers& a, int cols, int rows, int& cell_w, int& cell_h) {
    cell_w = cell_h = 0;
    if (a.cell_w > 0 && a.cell_h > 0) {
        cell_w = a.cell_w;
        cell_h = a.cell_h;
    } else if (a.win_w > 0 && a.win_h > 0 && cols > 0 && rows > 0) {
        cell_w = a.win_w / cols;
        cell_h = a.win_h / rows;
    }
}

PictureKind choose_picture_kind(PictureKind forced, const TermAnswers& a, bool cell_size_known) {
    if (forced != PictureKind::Auto) return forced;
    if (a.kitty_graphics) return PictureKind::Kitty;
    bool cell_known =
        cell_size_known || (a.cell_w > 0 && a.cell_h > 0) || (a.win_w > 0 && a.win_h > 0);
    if (a.sixel && cell_known) return PictureKind::Sixel;
    return PictureKind::Quadrants;
}

TermAnswers ask_terminal(int in_fd, int out_fd, int timeout_ms, std::string& leftover,
                         const char* queries) {
    TermAnswers a;
    const char* q = queries;
    size_t len = std::strlen(q);
    while (len > 0) {
        ssize_t n = write(out_fd, q, len);
        if (n <= 0) return a;
        q += n;
        len -= size_t(n);
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    std::string got;
    while (got.size() <= kAnswersLimit) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        int spent =
            int((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        // An answer begun in time is read whole, if it ends soon.
        int limit = timeout_ms + (answer_under_way(got) ? kAnswerEndMs : 0);
        if (spent >= limit) break;
        pollfd p{in_fd, POLLIN, 0};
        if (poll(&p, 1, limit - spent) <= 0) continue;
        char buf[1024];
        ssize_t n = read(in_fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, size_t(n));
        if (parse_term_answers(got, a)) break;
    }
    leftover += got;
    return a;
}

}  // namespace pc
