// The machine's command line: what it accepts, what it refuses, and the
// program's own arguments passing through untouched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/options.h"
#include "tests/support/options.h"

namespace {

using m13test::parse;

TEST(Options, GoodOptionsAreTakenOutOfTheArguments) {
    pc::Options o;
    auto r = parse({"3", "--headless", "/?", "--scale=4", "--speed=2.5", "--clock=1000",
                    "--out=/tmp/x", "--record=a.gif", "--max-time=500", "-?", "/S",
                    "--snap=p3,t250", "--audio-in=sine:440:100", "--fullscreen"},
                   o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.program_args, (std::vector<std::string>{"3", "/?", "-?", "/S"}));
    EXPECT_EQ(o.backend, pc::BackendKind::Headless);
    EXPECT_EQ(o.scale, 4);
    EXPECT_DOUBLE_EQ(o.speed, 2.5);
    EXPECT_EQ(o.clock, 1000);
    EXPECT_EQ(o.out_dir, "/tmp/x");
    EXPECT_EQ(o.record, "a.gif");
    EXPECT_DOUBLE_EQ(o.max_time, 500);
    EXPECT_EQ(o.audio_in, "sine:440:100");
    EXPECT_TRUE(o.fullscreen);
    ASSERT_EQ(o.snaps.size(), 2u);
    EXPECT_EQ(o.snaps[0].kind, pc::When::Poll);
    EXPECT_EQ(o.snaps[0].poll, 3u);
    EXPECT_EQ(o.snaps[1].kind, pc::When::Time);
    EXPECT_DOUBLE_EQ(o.snaps[1].ms, 250);
    EXPECT_EQ(o.snaps[1].text, "t250");

    pc::Options m;
    ASSERT_TRUE(parse({"--speed=max"}, m).ok);
    EXPECT_EQ(m.speed, 0);
}

TEST(Options, TheWindowsFitAndPresentPath) {
    struct Case {
        std::vector<std::string> args;
        pc::PictureFit fit;
        pc::PresentPath present;
        bool verbose;
    } cases[] = {
        {{}, pc::PictureFit::Fit, pc::PresentPath::Auto, false},
        {{"--fit=integer"}, pc::PictureFit::Integer, pc::PresentPath::Auto, false},
        {{"--fit=stretch", "--present=surface"},
         pc::PictureFit::Stretch,
         pc::PresentPath::Surface,
         false},
        {{"--fit=integer", "--fit=fit", "--present=renderer", "--verbose"},
         pc::PictureFit::Fit,
         pc::PresentPath::Renderer,
         true},
        {{"--present=renderer", "--present=auto"},
         pc::PictureFit::Fit,
         pc::PresentPath::Auto,
         false},
    };
    for (const Case& c : cases) {
        pc::Options o;
        auto r = parse(c.args, o);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(o.fit, c.fit);
        EXPECT_EQ(o.present, c.present);
        EXPECT_EQ(o.verbose, c.verbose);
    }
}

TEST(Options, BadOptionsNameThemselves) {
    const char* bad[] = {"--bogus",
                         "--scale=0",
                         "--scale=x",
                         "--scale",
                         "--speed=-1",
                         "--speed=fast",
                         "--clock=soon",
                         "--max-time=",
                         "--snap=q3",
                         "--snap=p0",
                         "--snap=p3,,t2",
                         "--input=p1 key Nope",
                         "--input=p1",
                         "--input=x1 key A",
                         "--input=t5 mouse 1",
                         "--headless=1",
                         "--input=t1 button left sideways",
                         "--out=",
                         "--fit=square",
                         "--fit",
                         "--present=gpu",
                         "--verbose=yes",
                         "--"};
    for (const char* a : bad) {
        pc::Options o;
        auto r = parse({a}, o);
        EXPECT_FALSE(r.ok) << a;
        EXPECT_NE(r.error.find(std::string(a).substr(0, std::string(a).find('='))),
                  std::string::npos)
            << a << " -> " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

TEST(Options, InputEvents) {
    std::vector<pc::InputEvent> ev;
    std::string err;
    ASSERT_TRUE(pc::parse_events(
        "p5 key Esc; t250 key +;p7 text hello world; t10 mouse -3 4;t20 button right down;"
        "p9 key F12;",
        ev, err))
        << err;
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].key, 0x011B);
    EXPECT_EQ(ev[0].when.poll, 5u);
    EXPECT_EQ(ev[1].key, '+');
    EXPECT_DOUBLE_EQ(ev[1].when.ms, 250);
    EXPECT_EQ(ev[2].action, pc::InputEvent::Text);
    EXPECT_EQ(ev[2].text, "hello world");
    EXPECT_EQ(ev[3].dx, -3);
    EXPECT_EQ(ev[3].dy, 4);
    EXPECT_EQ(ev[4].button, 2);
    EXPECT_TRUE(ev[4].down);
    EXPECT_EQ(ev[5].key, 0x8600);

    struct Named {
        const char* name;
        uint16_t word;
    } keys[] = {{"Up", 0x4800},    {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00},
                {"Enter", 0x1C0D}, {"Space", 0x3920}, {"Tab", 0x0F09},  {"Backspace", 0x0E08},
                {"F1", 0x3B00},    {"a", 'a'},        {"$", '$'}};
    for (const auto& k : keys) {
        uint16_t w = 0;
        EXPECT_TRUE(pc::key_word_for_name(k.name, w)) << k.name;
        EXPECT_EQ(w, k.word) << k.name;
    }
}

}  // namespace
