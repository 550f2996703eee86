// SPDX-License-Identifier: MIT
// snow's status line through the real binary, headless: the S key, the
// value each key announces (read back from the screen's 8 x 8 text cells),
// the clamps of every setting, and the fade of palette index 7.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run.h"

using m13test::run_program;
using m13test::snapshot;

namespace {

constexpr int kField = 12;  // cells the status field spans

// The pixels of colour 7 in text cell `cell` of the top row, one bit each.
uint64_t cell_mask(const m13test::Snapshot& s, int cell) {
    uint64_t m = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) m = (m << 1) | (s.at(cell * 8 + x, y) == 7 ? 1u : 0u);
    return m;
}

// The status field's glyphs, learnt from the program's own output: the
// delay counting down from 19 to 10 shows every digit, a wind of -1 the
// minus sign.
class Glyphs {
  public:
    Glyphs() {
        std::string keys = "p1 key s;";
        keys += m13test::key_presses(2, "-", 10);
        keys += "p12 key Left;p14 key Esc";
        std::string polls;
        for (int p = 3; p <= 13; ++p) polls += (p > 3 ? ",p" : "p") + std::to_string(p);
        auto run = run_program("snow", {"1", "0", "--snap=" + polls, "--input=" + keys});
        known_[0] = ' ';
        // Poll p shows what the key read at poll p - 1 announced.
        for (int p = 3; p <= 12; ++p)
            learn(snapshot(run, "p" + std::to_string(p)), std::to_string(22 - p));
        learn(snapshot(run, "p13"), "-1");
    }

    // The field as text; '?' for a cell that is no known glyph.
    std::string read(const m13test::Snapshot& s) const {
        std::string out;
        for (int c = 0; c < kField; ++c) {
            auto it = known_.find(cell_mask(s, c));
            out += it == known_.end() ? '?' : it->second;
        }
        return out;
    }

    size_t size() const { return known_.size(); }

  private:
    void learn(const m13test::Snapshot& s, const std::string& text) {
        for (size_t c = 0; c < text.size(); ++c) {
            uint64_t m = cell_mask(s, int(c));
            auto [it, fresh] = known_.emplace(m, text[c]);
            EXPECT_EQ(it->second, text[c]) << "two characters share one glyph";
            EXPECT_NE(m, 0u) << "'" << text[c] << "' is drawn";
        }
    }
    std::map<uint64_t, char> known_;
};

const Glyphs& glyphs() {
    static Glyphs g;
    return g;
}

std::string field(const std::string& text) {
    return text + std::string(size_t(kField) - text.size(), ' ');
}

// One key a poll from poll `first` on; returns the poll after the last.
int press(std::string& events, int first, const std::string& key, int times) {
    events += m13test::key_presses(first, key, times);
    return first + times;
}

TEST(SnowStatus, GlyphsOfEveryDigitAndTheMinus) {
    EXPECT_EQ(glyphs().size(), 12u) << "blank, ten digits and the minus sign";
}

TEST(SnowStatus, EveryKeyAnnouncesItsClampedValue) {
    struct Step {
        const char* key;
        int times;
    };
    struct Case {
        std::vector<Step> steps;
        std::string shown;
    } cases[] = {
        {{{"Right", 5}}, "2"},
        {{{"Left", 5}}, "-2"},
        {{{"Left", 2}, {"Right", 4}}, "2"},  // no stray digit after -2
        {{{"+", 85}}, "100"},
        {{{"-", 25}}, "0"},
        {{{"[", 300}}, "999"},
        {{{"[", 299}}, "997"},
        {{{"]", 33}}, "1"},
        {{{"]", 34}}, "-2"},
        {{{"]", 40}}, "-3"},
        {{{"]", 40}, {"[", 1}}, "0"},
        {{{"X", 6}}, "4"},
        {{{"x", 2}, {"z", 1}}, "2"},
        {{{"Z", 3}}, "0"},
        {{{"W", 1}}, "1"},
        {{{"W", 1}, {"w", 1}}, "-1"},
        {{{"Right", 1}, {"a", 1}, {"F1", 1}, {"Down", 1}}, "1"},  // others are ignored
        // A restart starts the scene anew but keeps every setting.
        {{{"-", 2}, {"Space", 1}, {"+", 1}}, "19"},
        {{{"Right", 1}, {"X", 1}, {"Right", 1}}, "2"},
        {{{"]", 1}, {"z", 1}, {"]", 1}}, "94"},
        {{{"W", 1}, {"Space", 1}, {"w", 1}}, "-1"},
    };
    for (const auto& c : cases) {
        std::string events = "p1 key s;";
        int next = 2;
        std::string what;
        for (const auto& s : c.steps) {
            next = press(events, next, s.key, s.times);
            what += std::string(s.key) + " x" + std::to_string(s.times) + " ";
        }
        SCOPED_TRACE(what);
        events += "p" + std::to_string(next + 1) + " key Esc";
        auto run =
            run_program("snow", {"1", "1", "--snap=p" + std::to_string(next), "--input=" + events});
        EXPECT_EQ(glyphs().read(snapshot(run, "p" + std::to_string(next))), field(c.shown));
    }
}

TEST(SnowStatus, FadesOverNinetyNineFramesThenBlanks) {
    // S at poll 1 announces 1; frame 1 + j shows it with n = 100 - j.
    struct Point {
        int poll, level;
        bool shown;
    } points[] = {{2, 63, true},  {37, 63, true},  {38, 62, true}, {69, 62, true}, {70, 61, true},
                  {79, 61, true}, {80, 60, true},  {93, 56, true}, {97, 48, true}, {98, 42, true},
                  {99, 32, true}, {100, 0, false}, {130, 0, false}};
    std::string polls = "--snap=p1";
    for (const auto& p : points) polls += ",p" + std::to_string(p.poll);
    auto run = run_program("snow", {"1", "0", polls, "--input=p1 key s;p131 key Esc"});
    for (const auto& p : points) {
        SCOPED_TRACE("poll " + std::to_string(p.poll));
        auto s = snapshot(run, "p" + std::to_string(p.poll));
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s.dac[7][c], p.level);
        EXPECT_EQ(glyphs().read(s), field(p.shown ? "1" : ""));
    }
    EXPECT_EQ(snapshot(run, "p1").dac[7][0], 32) << "the palette's grey before any change";
}

TEST(SnowStatus, HiddenUntilSThenShowsOnlyTheToggle) {
    // Keys announce while the field is off; nothing is drawn. Turning it on
    // shows 1, not the wind announced before.
    auto run = run_program("snow", {"1", "0", "--snap=p5,p7,p31",
                                    "--input=p2 key Right;p3 key Right;p6 key S;"
                                    "p29 key Left;p30 key Left;p33 key Esc"});
    EXPECT_EQ(glyphs().read(snapshot(run, "p5")), field(""));
    EXPECT_EQ(glyphs().read(snapshot(run, "p7")), field("1"));
    EXPECT_EQ(glyphs().read(snapshot(run, "p31")), field("0"));
}

TEST(SnowStatus, SOffBlanksTheFieldAtOnce) {
    auto run = run_program("snow", {"1", "0", "--snap=p20,p21,p60",
                                    "--input=p1 key s;p5 key Left;p20 key s;p62 key Esc"});
    auto shown = snapshot(run, "p20"), hidden = snapshot(run, "p21");
    EXPECT_EQ(glyphs().read(shown), field("-1"));
    EXPECT_EQ(glyphs().read(hidden), field(""));
    EXPECT_GT(hidden.dac[7][0], 0) << "the fade stopped where it was";
    EXPECT_EQ(hidden.dac[7][0], snapshot(run, "p60").dac[7][0]);
}

TEST(SnowStatus, TextCellsPaintOverSnowAndPlatforms) {
    // With 2500 flakes some fall through the corner; every printed cell is
    // still exactly its glyph on colour 0.
    auto run = run_program("snow",
                           {"2500", "2", "--snap=p3,p40", "--input=p1 key s;p2 key W;p41 key Esc"});
    for (const char* p : {"p3", "p40"}) {
        auto s = snapshot(run, p);
        EXPECT_EQ(glyphs().read(s).substr(0, 5), "1    ") << p;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x) {
                uint8_t v = s.at(x, y);
                EXPECT_TRUE(v == 0 || v == 7) << p << " (" << x << ", " << y << ") " << int(v);
            }
    }
}

}  // namespace
