// SPDX-License-Identifier: MIT
// The text screen as the user sees it on the host: the terminal mirror's
// output played into a small model of a terminal (cursor moves, erase, SGR
// colours, scrolling into the scrollback), and the plain text written when
// standard output is not a terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/devices/cp437.h"
#include "platform/devices/text_screen.h"
#include "platform/hosts/term/text_mirror_plain.h"
#include "platform/hosts/term/text_mirror_terminal.h"
#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

namespace {

// A terminal as far as the mirror drives it: printable UTF-8 text with
// auto-wrap, CR, LF (scrolling at the bottom into the scrollback), CUU, CUD,
// CHA, EL, SGR colours, cursor visibility, and CAN.
struct Term {
    struct Cell {
        char32_t ch = ' ';
        int fg = -1, bg = -1;  // -1: the terminal's own colour
    };
    int cols, rows;
    std::vector<std::vector<Cell>> lines;  // scrollback, then the screen
    int top = 0;                           // first screen line in `lines`
    int x = 0, y = 0;
    // True after a character has filled the last column: x stays at cols - 1 and the wrap happens
    // only when another character arrives.
    bool wrap_pending = false;
    int fg = -1, bg = -1;
    bool cursor_visible = true;
    std::string unknown;  // sequences the model does not know

    // The model starts with exactly one blank line per screen row, and line_feed() adds a line
    // each time it raises top, so lines.size() stays equal to top + rows and every screen row has
    // a line behind it.
    Term(int c, int r) : cols(c), rows(r), lines(size_t(r), std::vector<Cell>(size_t(c))) {}

    // The reference points into `lines`, so a line feed that scrolls may invalidate it; fetch it
    // again after one.
    std::vector<Cell>& line(int screen_row) { return lines[size_t(top + screen_row)]; }
    int cursor_line() const { return top + y; }  // index into `lines`

    void line_feed() {
        if (y == rows - 1) {
            // A row scrolled in is filled with the current background, so a mirror that scrolls
            // with a colour still set would leave a coloured row behind. No line is ever removed,
            // which keeps indices into `lines` stable for the tests.
            lines.emplace_back(size_t(cols), Cell{' ', -1, bg});
            ++top;
        } else {
            ++y;
        }
    }
    void put(char32_t ch) {
        // The wrap is carried out here, before the character is stored. On 100 columns the 100th
        // character leaves x at 99 with the wrap pending, and the 101st goes to column 0 of the
        // next row.
        if (wrap_pending) {
            x = 0;
            line_feed();
            wrap_pending = false;
        }
        line(y)[size_t(x)] = Cell{ch, fg, bg};
        if (x == cols - 1) {
            wrap_pending = true;
        } else {
            ++x;
        }
    }
    void sgr(const std::vector<int>& ps) {
        // An empty parameter list means reset, the same as a single 0. Parameters apply from left
        // to right, so 0;97;44 first clears both colours, then sets foreground 15 and background
        // 4.
        for (int p : ps.empty() ? std::vector<int>{0} : ps) {
            if (p == 0)
                fg = bg = -1;
            else if (p >= 30 && p <= 37)
                fg = p - 30;
            else if (p >= 90 && p <= 97)
                fg = p - 90 + 8;
            else if (p == 39)
                fg = -1;
            else if (p >= 40 && p <= 47)
                bg = p - 40;
            else if (p >= 100 && p <= 107)
                bg = p - 100 + 8;
            else if (p == 49)
                bg = -1;
            else
                unknown += "m" + std::to_string(p);
        }
    }
    void feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            uint8_t c = uint8_t(bytes[i]);
            if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t j = i + 2;
                bool priv = j < bytes.size() && bytes[j] == '?';
                if (priv) ++j;
                std::vector<int> ps;
                // -1 means no digit seen since the last separator. That tells an empty parameter
                // before a semicolon, stored as 0, from an empty one at the end, which is not
                // stored at all.
                int n = -1;
                while (j < bytes.size() && (isdigit(uint8_t(bytes[j])) || bytes[j] == ';')) {
                    if (bytes[j] == ';') {
                        ps.push_back(n < 0 ? 0 : n);
                        n = -1;
                    } else {
                        n = (n < 0 ? 0 : n * 10) + (bytes[j] - '0');
                    }
                    ++j;
                }
                if (n >= 0) ps.push_back(n);
                char f = bytes[j];
                // For the cursor moves a missing or zero count means 1.
                int p1 = ps.empty() || ps[0] == 0 ? 1 : ps[0];
                // Colour changes and erasing keep a pending wrap; every other sequence drops it,
                // so a character written after a cursor move lands where the move went instead of
                // on the next row.
                if (f != 'm' && f != 'K') wrap_pending = false;
                if (priv && ps == std::vector<int>{25} && (f == 'h' || f == 'l')) {
                    cursor_visible = f == 'h';
                } else if (priv) {
                    unknown += bytes.substr(i, j + 1 - i);
                } else if (f == 'A') {
                    // Moves up and down stop at the screen's edges and never scroll, so lines in
                    // the scrollback are out of reach and new rows come only from line feeds and
                    // wraps.
                    y = std::max(0, y - p1);
                } else if (f == 'B') {
                    y = std::min(rows - 1, y + p1);
                } else if (f == 'G') {
                    // The column in the sequence counts from 1, x from 0.
                    x = std::min(cols - 1, p1 - 1);
                } else if (f == 'K' && (ps.empty() || ps[0] == 0)) {
                    // Erases from the cursor to the end of the row, including the cursor's own
                    // cell. With a wrap pending that cell is the last character written, so
                    // erasing right after a full row would wipe its final column. Other erase
                    // forms fall through to `unknown`.
                    for (int k = x; k < cols; ++k) line(y)[size_t(k)] = Cell{' ', -1, bg};
                } else if (f == 'm') {
                    sgr(ps);
                } else {
                    unknown += bytes.substr(i, j + 1 - i);
                }
                i = j + 1;
                continue;
            }
            if (c == '\r') {
                x = 0;
                // Dropping the wrap here makes a full row followed by CR LF advance one row, not
                // two.
                wrap_pending = false;
            } else if (c == '\n') {
                // A line feed keeps the column; only CR returns to column 0.
                line_feed();
                wrap_pending = false;
            } else if (c == 0x18) {
                // cancels a sequence in progress; nothing else
            } else if (c < 0x20 || c == 0x7F) {
                unknown += "ctl" + std::to_string(c);
            } else {
                // The lead byte gives the UTF-8 length, and 0x7F >> len masks off its length bits.
                // For E2 95 90 the length is 3: 0x2, then 0x95, then 0x2550, the double horizontal
                // line.
                size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
                char32_t cp = len == 1 ? c : char32_t(c & (0x7F >> len));
                for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(bytes[i + k]) & 0x3F);
                put(cp);
                i += len;
                continue;
            }
            ++i;
        }
    }
    // The characters of a line, trailing blanks trimmed, as UTF-8.
    std::string text(int index) const {
        std::string s;
        for (const Cell& cell : lines[size_t(index)]) pc::append_utf8(s, cell.ch);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

// The shell's lines before the program starts; the program starts at the
// beginning of the line below them.
constexpr int kPromptLines = 3;
// Three line ends leave the cursor in column 0 of line index 3, which is kPromptLines.
void shell_prelude(Term& term) {
    term.feed("$ history\r\nold output\r\n$ program\r\n");
}
void expect_prelude_intact(const Term& term) {
    EXPECT_EQ(term.text(0), "$ history");
    EXPECT_EQ(term.text(1), "old output");
    EXPECT_EQ(term.text(2), "$ program");
}

// Runs the toolkit's console calls against a real TerminalMirror whose bytes collect in out_.
// Nothing reaches the model until term() is called, so a test can look at the screen both in
// mid-program and after finish().
class Mirror : public ::testing::Test {
  protected:
    void start(int cols, int rows) {
        term_ = std::make_unique<Term>(cols, rows);
        shell_prelude(*term_);
        out_.clear();
        // The mirror is told the same size as the model; its writer captures this fixture, so it
        // must not stay installed after the test.
        pc::set_text_mirror(std::make_unique<pc::TerminalMirror>(
            [this](std::string_view bytes) { out_ += bytes; }, cols, rows));
    }
    void TearDown() override {
        // Static because the plain mirror stays installed after the test and needs its file open.
        static std::FILE* sink = std::fopen("/dev/null", "w");
        pc::set_text_mirror(pc::make_plain_mirror(sink));
        set_video_mode(3);
    }
    // Plays what the mirror wrote so far into the terminal.
    Term& term() {
        // Clearing out_ afterwards means each byte is played once; a later call adds only what was
        // written since, on top of the model's present state.
        term_->feed(out_);
        out_.clear();
        return *term_;
    }
    void finish() { pc::text_screen_finish(); }

    std::unique_ptr<Term> term_;
    std::string out_;
};

TEST_F(Mirror, PagesFollowEachOtherWithoutGaps) {
    start(100, 30);
    set_video_mode(3);
    dos::printf("Fireworks: 3 / Particles: 50\n");
    set_video_mode(0x13);
    dos::printf("drawn on the graphics screen, not here");
    set_video_mode(3);
    dos::printf("Thanks for using the program!\n");
    dos::printf("\n");
    finish();
    Term& t = term();
    expect_prelude_intact(t);
    EXPECT_EQ(t.text(kPromptLines), "Fireworks: 3 / Particles: 50");
    EXPECT_EQ(t.text(kPromptLines + 1), "Thanks for using the program!");
    EXPECT_EQ(t.text(kPromptLines + 2), "");
    EXPECT_EQ(t.cursor_line(), kPromptLines + 3) << "the prompt returns below the blank line";
    EXPECT_EQ(t.x, 0);
    EXPECT_TRUE(t.unknown.empty()) << t.unknown;
}

TEST_F(Mirror, AddressedCellsLandBelowThePageStart) {
    start(100, 30);
    set_video_mode(3);
    console_set_attr(0x07);
    set_cursor(10, 6);
    console_write("X");
    set_cursor(1, 3);
    console_write("mid");
    put_cell('#');
    set_cursor(1, 1);  // back to the top: the page keeps its six lines
    finish();
    Term& t = term();
    expect_prelude_intact(t);
    EXPECT_EQ(t.text(kPromptLines + 0), "");
    EXPECT_EQ(t.text(kPromptLines + 2), "mid#");
    EXPECT_EQ(t.text(kPromptLines + 5), "         X");
    EXPECT_EQ(t.cursor_line(), kPromptLines + 6);
    EXPECT_EQ(t.x, 0);
}

// Each case gives how many page lines must stay above the returning prompt. Text ending in
// mid-line and text ending with one line end both give 1, so finishing adds a line end only where
// one is needed.
TEST_F(Mirror, FinishLeavesTheCursorBelowEverything) {
    struct Case {
        const char* name;
        void (*run)();
        int line;  // page line of the cursor after the end
    } cases[] = {
        {"mid-line", [] { console_write("abc"); }, 1},
        {"start of next line", [] { console_write("abc\r\n"); }, 1},
        {"two line feeds", [] { console_write("abc\r\n\r\n"); }, 2},
        {"cursor moved up",
         [] {
             console_write("a\r\nb\r\nc");
             set_cursor(1, 1);
         },
         3},
        {"cursor moved down",
         [] {
             console_write("a");
             set_cursor(5, 4);
         },
         4},
        {"nothing at all", [] {}, 0},
        {"coloured blanks",
         [] {
             // Attribute 0x40 has a red background, so these blanks are visible and their row
             // counts as content even with the cursor back at the top.
             console_set_attr(0x40);
             set_cursor(1, 2);
             console_write("  ");
             set_cursor(1, 1);
         },
         2},
    };
    for (const auto& c : cases) {
        start(100, 30);
        set_video_mode(3);
        c.run();
        finish();
        Term& t = term();
        expect_prelude_intact(t);
        EXPECT_EQ(t.cursor_line(), kPromptLines + c.line) << c.name;
        EXPECT_EQ(t.x, 0) << c.name;
        EXPECT_EQ(t.fg, -1) << c.name;
        EXPECT_EQ(t.bg, -1) << c.name;
        EXPECT_TRUE(t.cursor_visible) << c.name;
        // Takes the mirror out by hand so that the next case begins with a fresh one; GoogleTest
        // calls TearDown once more after the test.
        TearDown();
    }
}

TEST_F(Mirror, ColoursAndCodePageCharacters) {
    start(100, 30);
    set_video_mode(3);
    console_set_attr(0x1F);  // white on blue
    console_write("\xC9\xCD\xBB");
    console_set_attr(0x40);  // blank on red
    console_write("  ");
    console_set_attr(0x07);
    // Byte 0x01 must come out as the code page's smiley, not as a control character, which the
    // model would add to `unknown`.
    console_write("plain \x01\xF9\xB0");
    console_set_attr(0x0E);  // yellow
    console_write("Y");
    console_set_attr(0x08);  // dark grey
    console_write("g");
    console_set_attr(0x76);  // brown on light grey
    console_write("b");
    hide_cursor();
    console_write("\r\n");
    // Played before finish() to see the colours and the hidden cursor while the program still
    // runs; finish() must then undo both.
    Term& t = term();
    EXPECT_FALSE(t.cursor_visible);
    const auto& line = t.lines[kPromptLines];
    EXPECT_EQ(t.text(kPromptLines), "╔═╗  plain ☺∙░Ygb");
    struct Expect {
        // Colours are in ANSI order, where red and blue swap places against the attribute:
        // background 1 (blue) becomes 4, and foreground 14 (yellow) becomes 11. Attribute 0x07 and
        // background 0 are expected as -1, the terminal's own colours.
        int col, fg, bg;
    } expect[] = {{0, 15, 4},   {2, 15, 4},   {3, 0, 1},   {4, 0, 1}, {5, -1, -1},
                  {11, -1, -1}, {14, 11, -1}, {15, 8, -1}, {16, 3, 7}};
    for (const auto& e : expect) {
        EXPECT_EQ(line[size_t(e.col)].fg, e.fg) << "column " << e.col;
        EXPECT_EQ(line[size_t(e.col)].bg, e.bg) << "column " << e.col;
    }
    finish();
    Term& after = term();
    EXPECT_TRUE(after.cursor_visible);
    EXPECT_EQ(after.fg, -1);
    EXPECT_EQ(after.bg, -1);
    EXPECT_EQ(after.cursor_line(), kPromptLines + 1);
}

TEST_F(Mirror, ScrolledTextReachesTheScrollbackInOrder) {
    // The prelude and the 32 lines of output fit in 40 rows but scroll a 10-row terminal. Since
    // `lines` holds scrollback and screen together, the same indices are expected for both.
    for (int rows : {40, 10}) {
        start(80, rows);
        set_video_mode(3);
        for (int i = 1; i <= 30; ++i) dos::printf("line %d\n", i);
        // A full-width line wraps on its own.
        dos::printf("%s", std::string(80, '=').c_str());
        // This must land directly under the full row; a line end sent on top of the terminal's own
        // wrap would leave a blank line between them.
        dos::printf("end\n");
        finish();
        Term& t = term();
        expect_prelude_intact(t);
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(t.text(kPromptLines + i - 1), "line " + std::to_string(i)) << rows;
        EXPECT_EQ(t.text(kPromptLines + 30), std::string(80, '='));
        EXPECT_EQ(t.text(kPromptLines + 31), "end");
        EXPECT_EQ(t.cursor_line(), kPromptLines + 32) << rows;
        EXPECT_EQ(t.x, 0);
        TearDown();
    }
}

TEST_F(Mirror, ShortTerminalNeverWritesAboveThePage) {
    start(80, 8);
    set_video_mode(3);
    console_write("first");
    // Page row 20 is line index 22. Eight rows ending there begin at index 15, so page rows 13 to
    // 20 can still be reached, row 19 among them, while row 1 at index 3 cannot.
    set_cursor(1, 20);
    console_write("low");
    // Row 1 has gone past the top of an 8-line terminal: it cannot be
    // reached, and nothing else may be hit instead.
    set_cursor(1, 1);
    console_write("FIRST");
    set_cursor(1, 19);
    console_write("near");
    finish();
    Term& t = term();
    expect_prelude_intact(t);
    EXPECT_EQ(t.text(kPromptLines), "first");
    EXPECT_EQ(t.text(kPromptLines + 18), "near");
    EXPECT_EQ(t.text(kPromptLines + 19), "low");
    EXPECT_EQ(t.cursor_line(), kPromptLines + 20);
    for (size_t i = 0; i < t.lines.size(); ++i)
        EXPECT_EQ(t.text(int(i)).find("FIRST"), std::string::npos);
}

TEST_F(Mirror, NarrowTerminalDropsColumnsItCannotShow) {
    start(40, 30);
    set_video_mode(3);
    // Ten characters too many for this terminal. If they wrapped, page row 2 would not be empty
    // and "next" would move down a line.
    console_write(std::string(50, 'a').c_str());
    set_cursor(1, 3);
    console_write("next");
    finish();
    Term& t = term();
    EXPECT_EQ(t.text(kPromptLines), std::string(40, 'a'));
    EXPECT_EQ(t.text(kPromptLines + 1), "");
    EXPECT_EQ(t.text(kPromptLines + 2), "next");
    EXPECT_EQ(t.cursor_line(), kPromptLines + 3);
}

// What a signal handler writes, caught from standard output.
std::string emergency_bytes() {
    // Text still buffered in stdout has to leave first, or a later flush could put it among the
    // captured bytes.
    std::fflush(stdout);
    std::FILE* tmp = std::tmpfile();
    int saved = dup(STDOUT_FILENO);
    // The redirection works on the descriptor itself, so it also catches output that bypasses
    // stdio.
    dup2(fileno(tmp), STDOUT_FILENO);
    pc::text_mirror_emergency_restore();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string bytes;
    // The duplicated descriptor shares its file position with tmp, which therefore stands after
    // the captured bytes.
    std::rewind(tmp);
    for (int c; (c = std::fgetc(tmp)) != EOF;) bytes += char(c);
    std::fclose(tmp);
    return bytes;
}

TEST_F(Mirror, SignalRestoreResetsAndLeavesBelowThePage) {
    start(100, 30);
    set_video_mode(3);
    console_set_attr(0x1F);
    console_write("in colour\r\n\r\nmore");
    hide_cursor();
    set_cursor(3, 1);
    // Brings the model up to date first, because the restore bytes only make sense from where the
    // mirror left the cursor: row 1, with two more rows of the page below it.
    term();
    std::string bytes = emergency_bytes();
    Term& t = *term_;
    t.feed(bytes);
    EXPECT_TRUE(t.cursor_visible);
    EXPECT_EQ(t.fg, -1);
    EXPECT_EQ(t.bg, -1);
    EXPECT_EQ(t.cursor_line(), kPromptLines + 3);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.text(kPromptLines + 2), "more");

    // Between pages (the graphics screen up) only the colours and cursor.
    set_video_mode(0x13);
    term();
    std::string between = emergency_bytes();
    // CAN ends any sequence cut off half-way, then come the colour reset and the cursor. With no
    // page open there must be no move and no line feed.
    EXPECT_EQ(between, "\x18\x1b[0m\x1b[?25h");
}

// Every result starts with 0, so it does not depend on the colours set before. For 0x4C,
// foreground 12 is bright red, 91, and background 4 is red, 41. In 0x8E the top bit gives a bright
// background, 100, not blinking. Foreground 7 is named only when a background is set: 0x17 has 37,
// while 0x07 is a bare reset.
TEST(AttrSgr, SixteenColoursInAnsiOrder) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    } cases[] = {{0x07, "\x1b[0m"},       {0x0F, "\x1b[0;97m"},    {0x01, "\x1b[0;34m"},
                 {0x1F, "\x1b[0;97;44m"}, {0x17, "\x1b[0;37;44m"}, {0x06, "\x1b[0;33m"},
                 {0x4C, "\x1b[0;91;41m"}, {0x00, "\x1b[0;30m"},    {0x8E, "\x1b[0;93;100m"},
                 {0x30, "\x1b[0;30;46m"}};
    // The cast prints the attribute as a number; a uint8_t would be streamed as a character.
    for (const auto& c : cases) EXPECT_EQ(pc::attr_sgr(c.attr), c.sgr) << int(c.attr);
}

// The plain mirror writes the lines of each page when it ends: overwritten
// text as it ends up, rows that scrolled away in order, no escapes.
TEST(PlainMirror, PageLinesAsTheyEndUp) {
    std::FILE* f = std::tmpfile();
    pc::set_text_mirror(pc::make_plain_mirror(f));
    set_video_mode(3);
    console_set_attr(0x1F);
    console_write("draft");
    set_cursor(1, 1);
    // Three blanks past the word, on a blue background: the plain mirror still trims them, as it
    // has no colours to show.
    console_write("final   ");
    set_cursor(5, 3);
    console_write("\xC9\xCD\xBB");
    set_video_mode(0x13);
    console_write("not text mode");
    set_video_mode(3);
    // Two more lines than the 25-row screen holds, so the first numbers have scrolled away before
    // the page ends.
    for (int i = 1; i <= 27; ++i) dos::printf("%d\n", i);
    // Setting the same mode again ends the page and starts another, with no separator between them
    // in the output.
    set_video_mode(3);
    set_cursor(1, 2);
    console_write("last");
    pc::text_screen_finish();

    std::string expected = "final\n\n    ╔═╗\n";
    for (int i = 1; i <= 27; ++i) expected += std::to_string(i) + "\n";
    expected += "\nlast\n";
    std::string got;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) got += char(c);
    std::fclose(f);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.find('\x1b'), std::string::npos);

    static std::FILE* sink = std::fopen("/dev/null", "w");
    pc::set_text_mirror(pc::make_plain_mirror(sink));
}

// A program waiting for a key has its question out before the wait: the
// lines above the cursor are written then, and neither the rows scrolling
// away later nor the page's end write them again.
TEST(PlainMirror, LinesAboveTheCursorGoOutWhenAKeyIsAwaited) {
    std::FILE* f = std::tmpfile();
    auto written = [f] {
        std::string got;
        std::fflush(f);
        // Reading on to the end of the file leaves the position there, so the mirror's next output
        // is appended and each call returns everything written so far.
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) got += char(c);
        return got;
    };
    set_video_mode(3);
    pc::set_text_mirror(pc::make_plain_mirror(f));
    // Starts a fresh page under the new mirror; the call before it cleared the screen while the
    // earlier mirror was still installed.
    set_video_mode(3);
    dos::printf("Too many! Reducing.\n");
    console_write("Press");
    pc::text_mirror().input_wait();
    EXPECT_EQ(written(), "Too many! Reducing.\n");  // the line in progress may still grow

    dos::printf(" a key\n");
    pc::text_mirror().input_wait();
    // A second wait with nothing new printed must add nothing.
    pc::text_mirror().input_wait();
    EXPECT_EQ(written(), "Too many! Reducing.\nPress a key\n");

    // Enough lines to scroll the two already written off the screen, which must not send them out
    // again.
    for (int i = 1; i <= 30; ++i) dos::printf("%d\n", i);
    pc::text_mirror().input_wait();
    // Still in progress with no wait after it, so this line goes out only when the mode set below
    // ends the page.
    dos::printf("end");
    set_video_mode(3);
    console_write("next page");
    pc::text_screen_finish();

    std::string expected = "Too many! Reducing.\nPress a key\n";
    for (int i = 1; i <= 30; ++i) expected += std::to_string(i) + "\n";
    expected += "end\nnext page\n";
    EXPECT_EQ(written(), expected);
    std::fclose(f);

    static std::FILE* sink = std::fopen("/dev/null", "w");
    pc::set_text_mirror(pc::make_plain_mirror(sink));
}

}  // namespace
