// SPDX-License-Identifier: MIT
// What a run reads before it starts: the text screen it starts on, its
// font, scripted input and snapshot moments from files. Anything that is
// not what it should be is refused at once (one line, status 2), or for a
// data file "not found"; nothing blocks or grows without bound.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run.h"
#include "tests/support/spawn.h"

namespace {

using m13test::Ended;
using m13test::read_file;
using m13test::run_to_end;
namespace fs = std::filesystem;

int lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

void write(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// A text screen of the dump's own format: 4,000 bytes of cells, then the
// cursor column and row.
std::string text_screen(char ch, int col, int row) {
    std::string d;
    for (int i = 0; i < 2000; ++i) d += std::string{ch, 0x07};
    d += char(col);
    d += char(row);
    return d;
}

TEST(Start, TextScreenIsOnlyARegularFileOfItsSize) {
    std::string dir = m13test::temp_dir("screens");
    write(dir + "/short", text_screen('a', 1, 1).substr(1));
    write(dir + "/long", text_screen('a', 1, 1) + "x");
    write(dir + "/cursor", text_screen('a', 81, 1));
    mkfifo((dir + "/fifo").c_str(), 0600);
    {
        // 4 GB of nothing: reading it whole would take the memory.
        int fd = open((dir + "/sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(ftruncate(fd, off_t(4) << 30), 0);
        close(fd);
    }
    struct Case {
        std::string file, says;
    } cases[] = {
        {"/dev/zero", "is not a text screen"},
        {"/dev/urandom", "is not a text screen"},
        {dir, "is not a text screen"},
        {dir + "/fifo", "is not a text screen"},
        {dir + "/sparse", "is not a text screen"},
        {dir + "/short", "is not a text screen"},
        {dir + "/long", "is not a text screen"},
        {dir + "/cursor", "cursor column 1..80 and row 1..25"},
        {dir + "/missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string out = m13test::temp_dir("screen-run");
        Ended e = run_to_end("fireworks", {"--headless", "--out=" + out, "--text-screen=" + c.file},
                             {}, 20);
        ASSERT_FALSE(e.hung) << c.file;
        EXPECT_EQ(e.exit_code, 2) << c.file;
        EXPECT_EQ(lines(e.err), 1) << c.file << "\n" << e.err;
        EXPECT_NE(e.err.find("option --text-screen: "), std::string::npos) << e.err;
        EXPECT_NE(e.err.find(c.says), std::string::npos) << c.file << "\n" << e.err;
        EXPECT_EQ(e.out, "") << c.file;
        EXPECT_EQ(m13test::list_dir(out), std::vector<std::string>{}) << "nothing ran: " << c.file;
    }
    // The right size is taken as it is.
    write(dir + "/good", text_screen('Q', 5, 3));
    auto run =
        m13test::run_program("crosswarp", {"--text-screen=" + dir + "/good", "--input=p3 key Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A pipe named like the font would block the program at its first read; it
// is no data file, so the font is not found.
TEST(Start, FifoNamedLikeTheFontIsNotFound) {
    for (const char* program : {"glowbugs", "cinders"}) {
        m13test::LoneCopy copy(program);
        ASSERT_EQ(mkfifo((copy.dir + "/REGULAR.SFF").c_str(), 0600), 0);
        Ended e = run_to_end(copy.program,
                             {"--headless", "--out=" + m13test::temp_dir("fifo-font")}, {}, 20);
        ASSERT_FALSE(e.hung) << program << " waited on the pipe";
        EXPECT_EQ(e.exit_code, 1) << program;
        EXPECT_EQ(e.out, "Error loading Sized Font File!  Error code: 3\nTerminating...\n\n")
            << program;
    }
}

TEST(Start, InputAndSnapshotsFromFiles) {
    // More events than one argument can carry (128 KiB): sandfall's delay
    // run up by 10,001 Ups, which beeps twice at its limit.
    std::string dir = m13test::temp_dir("atfile");
    std::string events;
    for (int p = 1; p <= 10001; ++p) events += "p" + std::to_string(p) + "\tkey  Up\n";
    events += "p10002 key Down\r\np10040 key Esc\n";
    ASSERT_GT(events.size(), 131072u);
    write(dir + "/events", events);
    write(dir + "/moments", "p10010\np10020,p10030\n");
    auto run = m13test::run_program("sandfall",
                                    {"--input=@" + dir + "/events", "--snap=@" + dir + "/moments"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto t = m13test::tones(run);
    EXPECT_EQ(t.size(), 2u);
    for (const char* s : {"p10010", "p10020", "p10030"})
        EXPECT_GE(m13test::snap_time(run, s), 0) << s;

    // The same script from a file and inline gives the same run.
    write(dir + "/short", "t200 key Up\nt400   key\tRight ; t900 key Esc\n");
    auto from_file =
        m13test::run_program("voidglide", {"--input=@" + dir + "/short", "--snap=t800"});
    auto inline_ = m13test::run_program(
        "voidglide", {"--input=t200 key Up;t400 key Right;t900 key Esc", "--snap=t800"});
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(read_file(from_file.dir + "/snap-t800.vga"),
              read_file(inline_.dir + "/snap-t800.vga"));
    EXPECT_EQ(read_file(from_file.dir + "/text.txt"), read_file(inline_.dir + "/text.txt"));
}

TEST(Start, UnreadableOptionFilesAreBadOptions) {
    std::string dir = m13test::temp_dir("atbad");
    write(dir + "/bad", "t100 key Nope\n");
    struct Case {
        std::string arg, says;
    } cases[] = {
        {"--input=@" + dir + "/missing", "cannot read " + dir + "/missing: No such file"},
        {"--input=@/dev/zero", "cannot read /dev/zero: not a regular file"},
        {"--input=@" + dir, "not a regular file"},
        {"--input=@" + dir + "/bad", "unknown key \"Nope\""},
        {"--snap=@" + dir + "/missing", "cannot read " + dir + "/missing"},
        {"--snap=@" + dir + "/bad", "is not pN or tMS"},
    };
    for (const Case& c : cases) {
        auto run = m13test::run_program("fireworks", {c.arg});
        EXPECT_EQ(run.status, 2) << c.arg;
        EXPECT_EQ(lines(run.err), 1) << c.arg << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arg << "\n" << run.err;
    }
}

// The options are checked in one pass before anything runs, in one order:
// the first one that is wrong is the one line said (status 2), however many
// after it are wrong too, and nothing a later check would do has been done:
// no directory made, no recording begun.
TEST(Start, TheFirstBadOptionIsSaidBeforeAnythingIsMade) {
    std::string dir = m13test::temp_dir("checks");
    std::string fresh = dir + "/fresh";  // not there until the --out check makes it
    const std::string bad_named = "--arg-nope=1", bad_sound = "--audio-in=sine:-5",
                      bad_screen = "--text-screen=" + dir + "/missing",
                      bad_record = "--record=" + dir + "/no/such/a.gif";
    struct Case {
        std::vector<std::string> args;
        std::string says;  // the line's beginning after "fireworks: "
        bool out_made;     // the --out check has made its directory
        std::string out;
    } cases[] = {
        {{bad_named, bad_sound, bad_screen, bad_record},
         "unknown option --arg-nope (its arguments are:",
         false,
         fresh},
        {{bad_sound, bad_screen, bad_record}, "option --audio-in: sine:-5: ", false, fresh},
        {{bad_screen, bad_record},
         "option --out: cannot make directory /dev/null/x",
         false,
         "/dev/null/x"},
        {{bad_screen, bad_record},
         "option --text-screen: cannot read " + dir + "/missing",
         true,
         fresh},
        {{bad_record}, "option --record: cannot write " + dir + "/no/", true, fresh},
    };
    for (const Case& c : cases) {
        fs::remove_all(fresh);
        std::vector<std::string> args = c.args;
        args.push_back("--headless");
        args.push_back("--out=" + c.out);
        args.push_back("--input=t100 key Esc");
        Ended e = run_to_end("fireworks", args, {}, 20);
        SCOPED_TRACE(c.says);
        ASSERT_FALSE(e.hung);
        EXPECT_EQ(e.exit_code, 2);
        EXPECT_EQ(lines(e.err), 1) << e.err;
        EXPECT_EQ(e.err.rfind("fireworks: " + c.says, 0), 0u) << e.err;
        EXPECT_EQ(e.out, "") << "the program did not run";
        EXPECT_EQ(fs::exists(fresh), c.out_made);
        if (c.out_made) {
            EXPECT_EQ(m13test::list_dir(fresh), std::vector<std::string>{});
        }
    }
}

}  // namespace
