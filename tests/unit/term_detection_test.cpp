// SPDX-License-Identifier: MIT
// The terminal's answers to what it can show, the kind chosen from them, and
// the option that forces one.

#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/hosts/term/detection.h"
#include "platform/machine/options.h"

namespace {

TEST(TermAnswers, ParsedFromWhatTheTerminalSays) {
    struct Case {
        std::string said;
        bool done, kitty, sixel;
        int cell_w, cell_h, win_w, win_h;
        std::string left;  // what stays for the key decoder
    };
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;684;999t\x1b[?62;c", true, true, false, 9, 18, 999,
         684, ""},
        {"\x1b[?63;1;2;4;6;9;15;16;22;28c", true, false, true, 0, 0, 0, 0, ""},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?64;1;2;6c", true, false, false, 0, 0, 0, 0, ""},
        // 14 is not 4: attribute numbers, not digits.
        {"\x1b[?62;14;22c", true, false, false, 0, 0, 0, 0, ""},
        // Keys typed meanwhile stay, in order.
        {"a\x1b[A\x1b[6;16;8tb\x1b[?1;2c", true, false, false, 8, 16, 0, 0, "a\x1b[Ab"},
        // Not yet complete: the start of an answer waits for the rest.
        {"\x1b[6;16;8t\x1b[?6", false, false, false, 8, 16, 0, 0, "\x1b[?6"},
        {"\x1b_Gi=31;O", false, false, false, 0, 0, 0, 0, "\x1b_Gi=31;O"},
        {"x", false, false, false, 0, 0, 0, 0, "x"},
        // The graphics answer ending in BEL; an answer after a sequence cut short.
        {"\x1b_Gi=31;OK\x07\x1b[?62c", true, true, false, 0, 0, 0, 0, ""},
        {"\x1b[1\x1b[?62;4c", true, false, true, 0, 0, 0, 0, "\x1b[1"},
        // The graphics answer cut short by the next answer: nothing known
        // of it, and nothing of it left to be typed.
        {"\x1b_Gi=31;OK\x1b[6;18;9t\x1b[?62;4c", true, false, true, 9, 18, 0, 0, ""},
        // Other string sequences and Esc with a key stay, whole.
        {"\x1b]11;rgb:0/0/0\x07\x1bx\x1b[?1c", true, false, false, 0, 0, 0, 0,
         "\x1b]11;rgb:0/0/0\x07\x1bx"},
    };
    for (const Case& c : cases) {
        std::string input = c.said;
        pc::TermAnswers a;
        EXPECT_EQ(pc::parse_term_answers(input, a), c.done) << testing::PrintToString(c.said);
        EXPECT_EQ(a.kitty_graphics, c.kitty) << testing::PrintToString(c.said);
        EXPECT_EQ(a.sixel, c.sixel) << testing::PrintToString(c.said);
        EXPECT_EQ(a.cell_w, c.cell_w);
        EXPECT_EQ(a.cell_h, c.cell_h);
        EXPECT_EQ(a.win_w, c.win_w);
        EXPECT_EQ(a.win_h, c.win_h);
        EXPECT_EQ(input, c.left) << testing::PrintToString(c.said);
    }
}

TEST(TermAnswers, WhatTheTerminalSaysOfItsImages) {
    struct Case {
        std::string said;
        bool frames;
        int graphic_w, graphic_h, private_registers;
        std::string left;
    };
    const Case cases[] = {
        // kitty: the query and the edit answered OK.
        {"\x1b_Gi=31;OK\x1b\\\x1b_Gi=32,r=1;OK\x1b\\\x1b[?62;c", true, 0, 0, 0, ""},
        // An edit refused, or no answer to it.
        {"\x1b_Gi=31;OK\x1b\\\x1b_Gi=32;ENOENT:no\x1b\\\x1b[?62;c", false, 0, 0, 0, ""},
        // xterm as a VT340: the largest image, registers private per image.
        {"\x1b[?2;0;1000;1000S\x1b[?1070;1$y\x1b[?63;1;2;4c", false, 1000, 1000, 1, ""},
        // Registers shared already, or for good; the mode fixed as private.
        {"\x1b[?1070;2$y\x1b[?62;4c", false, 0, 0, 2, ""},
        {"\x1b[?1070;4$y\x1b[?62;4c", false, 0, 0, 2, ""},
        {"\x1b[?1070;3$y\x1b[?62;4c", false, 0, 0, 0, ""},
        // A failed read, another item, another mode: taken, nothing learnt,
        // or no answer at all (left for the keys).
        {"\x1b[?2;3;0S\x1b[?1;0;1024S\x1b[?1049;1$y\x1b[?62c", false, 0, 0, 0,
         "\x1b[?1;0;1024S\x1b[?1049;1$y"},
    };
    for (const Case& c : cases) {
        std::string input = c.said;
        pc::TermAnswers a;
        EXPECT_TRUE(pc::parse_term_answers(input, a)) << testing::PrintToString(c.said);
        EXPECT_EQ(a.kitty_frames, c.frames) << testing::PrintToString(c.said);
        EXPECT_EQ(a.graphic_w, c.graphic_w) << testing::PrintToString(c.said);
        EXPECT_EQ(a.graphic_h, c.graphic_h) << testing::PrintToString(c.said);
        EXPECT_EQ(a.private_registers, c.private_registers) << testing::PrintToString(c.said);
        EXPECT_EQ(input, c.left) << testing::PrintToString(c.said);
    }
}

TEST(TermAnswers, TheKindChosen) {
    using K = pc::PictureKind;
    pc::TermAnswers none, kitty, sixel, sixel_px;
    kitty.kitty_graphics = kitty.sixel = true;
    sixel.sixel = true;
    sixel_px.sixel = true;
    sixel_px.win_w = 800;
    sixel_px.win_h = 480;
    EXPECT_EQ(pc::choose_picture_kind(K::Auto, none, true), K::Quadrants);
    EXPECT_EQ(pc::choose_picture_kind(K::Auto, kitty, false), K::Kitty);
    EXPECT_EQ(pc::choose_picture_kind(K::Auto, sixel, false), K::Quadrants)
        << "sixel with no idea of the cell size";
    EXPECT_EQ(pc::choose_picture_kind(K::Auto, sixel, true), K::Sixel);
    EXPECT_EQ(pc::choose_picture_kind(K::Auto, sixel_px, false), K::Sixel);
    EXPECT_EQ(pc::choose_picture_kind(K::Halfblocks, kitty, true), K::Halfblocks);
    EXPECT_EQ(pc::choose_picture_kind(K::Sixel, none, false), K::Sixel);
    int w, h;
    pc::answers_cell_size(sixel_px, 80, 24, w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    for (const char* name : {"auto", "kitty", "sixel", "sextants", "quadrants", "halfblocks"}) {
        pc::PictureKind k;
        ASSERT_TRUE(pc::parse_picture_kind(name, k));
        EXPECT_EQ(pc::picture_kind_name(k), name);
    }
    pc::PictureKind k;
    EXPECT_FALSE(pc::parse_picture_kind("ascii", k));
}

TEST(TermAnswers, TheOptionForcingAKind) {
    struct Case {
        const char* arg;
        bool ok;
        const char* kind;
    };
    const Case cases[] = {
        {"--term-picture=kitty", true, "kitty"},
        {"--term-picture=sixel", true, "sixel"},
        {"--term-picture=sextants", true, "sextants"},
        {"--term-picture=quadrants", true, "quadrants"},
        {"--term-picture=halfblocks", true, "halfblocks"},
        {"--term-picture=auto", true, "auto"},
        {"--term-picture=ascii", false, ""},
        {"--term-picture=", false, ""},
        {"--term-picture", false, ""},
    };
    for (const Case& c : cases) {
        std::string prog = "x", arg = c.arg;
        char* argv[] = {prog.data(), arg.data()};
        pc::Options o;
        pc::ParseResult r = pc::parse_options(2, argv, o);
        EXPECT_EQ(r.ok, c.ok) << c.arg;
        if (c.ok) {
            EXPECT_EQ(o.term_picture, c.kind);
        } else {
            EXPECT_NE(r.error.find("--term-picture"), std::string::npos) << r.error;
        }
    }
    pc::Options o;
    EXPECT_EQ(o.term_picture, "auto") << "asked of the terminal unless forced";
}

TEST(TermAnswers, AnAnswerUnderWay) {
    struct Case {
        const char* input;
        bool under_way;
    };
    const Case cases[] = {
        {"", false},          {"abc", false},         {"\x1b[?62;4c", false},
        {"x\x1b[?62;", true}, {"\x1b_Gi=31;O", true}, {"\x1b_Gi=31;OK\x1b", true},
        {"\x1b", false},  // Esc alone is a key
        {"\xc3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::answer_under_way(c.input), c.under_way) << testing::PrintToString(c.input);
}

TEST(TermAnswers, SizesHeldToWhatAScreenCanBe) {
    struct Case {
        pc::TermGeometry given, held;
    };
    const Case cases[] = {
        {{80, 24, 10, 20}, {80, 24, 10, 20}},
        {{80, 24, 0, 0}, {80, 24, 0, 0}},
        {{80, 24, 200000000, 200000000}, {80, 24, 102, 341}},
        {{100, 30, 20000, 10000}, {100, 30, 81, 273}},
        {{65535, 65535, 1, 1}, {2048, 2048, 1, 1}},
        {{65535, 65535, 819, 819}, {2048, 2048, 4, 4}},
        {{80, 24, 10, 0}, {80, 24, 0, 0}},
        {{0, -3, 10, 20}, {1, 1, 10, 20}},
    };
    for (const Case& c : cases) {
        pc::TermGeometry g = c.given;
        pc::hold_to_screen(g);
        EXPECT_EQ(g.cols, c.held.cols);
        EXPECT_EQ(g.rows, c.held.rows);
        EXPECT_EQ(g.cell_w, c.held.cell_w) << c.given.cols << " x " << c.given.cell_w;
        EXPECT_EQ(g.cell_h, c.held.cell_h) << c.given.rows << " x " << c.given.cell_h;
        EXPECT_LE(int64_t(g.cols) * g.cell_w, pc::kMaxScreenPixels);
        EXPECT_LE(int64_t(g.rows) * g.cell_h, pc::kMaxScreenPixels);
    }
}

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TEST(TermAnswers, AskingATerminalThatAnswersAndOneThatDoesNot) {
    // A terminal that answers at once, with a key typed first.
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    const char said[] = "q\x1b[4;480;800t\x1b[?62;4c";
    ASSERT_EQ(write(sv[1], said, sizeof said - 1), ssize_t(sizeof said - 1));
    std::string left;
    pc::TermAnswers a = pc::ask_terminal(sv[0], sv[0], 5000, left);
    EXPECT_TRUE(a.sixel);
    EXPECT_EQ(a.win_w, 800);
    EXPECT_EQ(left, "q");
    char queries[256];
    ssize_t n = read(sv[1], queries, sizeof queries);
    ASSERT_GT(n, 0);
    std::string q(queries, size_t(n));
    EXPECT_EQ(q, pc::kTermQueries);
    EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c") << "the attributes, which all answer, last";

    // One that says nothing: given up after the timeout, nothing kept.
    int sv2[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv2), 0);
    left.clear();
    double t0 = now_ms();
    a = pc::ask_terminal(sv2[0], sv2[0], 150, left);
    double spent = now_ms() - t0;
    EXPECT_FALSE(a.device_attributes);
    EXPECT_EQ(left, "");
    EXPECT_GE(spent, 140);
    EXPECT_LT(spent, 2000) << "the timeout was not kept";
    for (int fd : {sv[0], sv[1], sv2[0], sv2[1]}) close(fd);
}

TEST(TermAnswers, AskingATerminalThatAnswersWithoutEnd) {
    // A terminal that sends a graphics answer with no end: the reading stops
    // after a bounded amount, and what was read of it is left for the key
    // decoder (which skips it).
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    std::string said = "\x1b_Gi=31;" + std::string(60000, 'A');
    ASSERT_EQ(write(sv[1], said.data(), said.size()), ssize_t(said.size()));
    std::string left;
    pc::TermAnswers a = pc::ask_terminal(sv[0], sv[0], 5000, left);
    EXPECT_FALSE(a.kitty_graphics);
    EXPECT_FALSE(a.device_attributes);
    EXPECT_LT(left.size(), size_t(8192));
    EXPECT_EQ(left.substr(0, 3), "\x1b_G");
    close(sv[0]);
    close(sv[1]);
}

}  // namespace
