// SPDX-License-Identifier: MIT
// What a run leaves behind, and what it does when it cannot: every output
// that fails is one line naming the file and the reason and makes the exit
// status 74; outputs go under --out and honour the umask; the end-of-run
// dumps are written only where --out says; standard descriptors the run was
// started without cannot be taken by an output file.

#include <gtest/gtest.h>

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
using m13test::SpawnOptions;
namespace fs = std::filesystem;

int lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

// bounce3d with one particle: twelve Downs run the spread to its floor and
// beep three times, so the run has tones.
const std::vector<std::string> kBeeping = {
    "bounce3d", "1", "--input=" + m13test::key_presses(1, "Down", 12) + "p300 key Esc",
    "--max-time=60000"};

TEST(Outputs, EachFailedWriteIsOneLineNamingTheFileAndStatus74) {
    // What stands where an output goes: /dev/full (the disk is full) or a
    // directory with something in it (the name is taken).
    enum Blocker { None, Full, Directory };
    struct Case {
        const char* what;
        std::vector<std::string> run;  // program and arguments, --out added
        const char* name;              // the output in --out ("" for none)
        Blocker blocker;
        const char* reason;
        int status;
        const char* stdout_to = "";  // a path for standard output
    };
    const std::vector<std::string> fw = {"fireworks", "--input=t800 key Esc", "--snap=t300"};
    const std::vector<Case> cases = {
        {"recording to a full disk",
         {"sandfall", "--record=full.gif", "--input=t5000 key Esc"},
         "full.gif",
         Full,
         "No space left on device",
         74},
        {"snapshot dump", fw, "snap-t300.vga", Full, "No space left on device", 74},
        {"snapshot picture", fw, "snap-t300.png", Full, "No space left on device", 74},
        {"snapshot index", fw, "snaps.txt", Directory, "Is a directory", 74},
        {"text dump", fw, "text.txt", Full, "No space left on device", 74},
        {"text screen dump", fw, "text.bin", Directory, "Is a directory", 74},
        {"tone log", kBeeping, "tones.txt", Full, "No space left on device", 74},
        // A recording that cannot even start is a bad option.
        {"recording name taken",
         {"fireworks", "--record=x.gif", "--input=t800 key Esc"},
         "x.gif",
         Directory,
         "Is a directory",
         2},
        // The program's own failure stays its status.
        {"program failed too", {"fireworks", "6"}, "text.txt", Full, "No space left on device", 2},
        // The program's text to a full standard output.
        {"help to a full standard output",
         {"snow", "/?"},
         "the standard output",
         None,
         "No space left on device",
         74,
         "/dev/full"},
        {"counts line to a full standard output",
         {"fireworks", "--input=t800 key Esc"},
         "the standard output",
         None,
         "No space left on device",
         74,
         "/dev/full"},
    };
    for (const Case& c : cases) {
        std::string dir = m13test::temp_dir("fail");
        std::string name = c.name;
        if (c.blocker == Full) fs::create_symlink("/dev/full", dir + "/" + name);
        if (c.blocker == Directory) {
            fs::create_directory(dir + "/" + name);
            std::ofstream(dir + "/" + name + "/keep") << "x";
        }
        std::vector<std::string> args(c.run.begin() + 1, c.run.end());
        args.push_back("--headless");
        args.push_back("--out=" + dir);
        SpawnOptions o;
        o.out = c.stdout_to;
        Ended e = run_to_end(c.run[0], args, o);
        ASSERT_FALSE(e.hung) << c.what;
        EXPECT_EQ(e.exit_code, c.status) << c.what << "\n" << e.err;
        EXPECT_EQ(lines(e.err), 1) << c.what << "\n" << e.err;
        std::string file =
            name.find('/') == 0 || name.rfind("the ", 0) == 0 ? name : dir + "/" + name;
        EXPECT_NE(e.err.find("cannot write " + file + ": " + c.reason), std::string::npos)
            << c.what << "\n"
            << e.err;
        // No temporary file is left beside a failed one.
        for (const std::string& n : m13test::list_dir(dir))
            EXPECT_EQ(n.find(".gif."), std::string::npos) << c.what << ": " << n;
    }
}

TEST(Outputs, DescriptorsClosedAtStartCannotBeTakenByAnOutput) {
    // Closed standard output used to become the recording's descriptor,
    // and the program's text went into the GIF.
    for (std::vector<int> closed : std::vector<std::vector<int>>{{1}, {2}, {0, 1, 2}}) {
        std::string dir = m13test::temp_dir("closed");
        SpawnOptions o;
        std::string which;
        for (int fd : closed) {
            (fd == 0 ? o.in : fd == 1 ? o.out : o.err) = "-";
            which += std::to_string(fd) + " ";
        }
        Ended e = run_to_end(
            "fireworks",
            {"--headless", "--out=" + dir, "--record=a.gif", "--snap=t300", "--input=t800 key Esc"},
            o);
        EXPECT_EQ(e.exit_code, 0) << "closed " << which << e.err;
        std::string gif = read_file(dir + "/a.gif"), why;
        int frames = 0;
        EXPECT_TRUE(m13test::gif_complete(gif, &frames, &why)) << "closed " << which << why;
        EXPECT_GT(frames, 1) << "closed " << which;
        EXPECT_EQ(gif.find("Fireworks:"), std::string::npos) << "closed " << which;
        EXPECT_TRUE(m13test::file_exists(dir + "/snap-t300.png")) << "closed " << which;
    }
}

TEST(Outputs, RelativeNamesGoUnderOut) {
    std::string cwd = m13test::temp_dir("cwd");
    std::string abs = m13test::temp_dir("abs") + "/abs.gif";
    SpawnOptions o;
    o.cwd = cwd;
    struct Case {
        std::string record, where;
    } cases[] = {{"x.gif", cwd + "/out/x.gif"}, {abs, abs}};
    for (const Case& c : cases) {
        Ended e = run_to_end("fireworks",
                             {"--headless", "--out=out", "--record=" + c.record, "--snap=t300",
                              "--input=t800 key Esc"},
                             o);
        EXPECT_EQ(e.exit_code, 0) << e.err;
        EXPECT_TRUE(m13test::gif_complete(read_file(c.where))) << c.where;
        EXPECT_EQ(m13test::list_dir(cwd), std::vector<std::string>{"out"}) << c.record;
    }
    for (const char* n : {"snap-t300.vga", "snap-t300.png", "snaps.txt", "text.txt", "text.bin"})
        EXPECT_TRUE(m13test::file_exists(cwd + "/out/" + n)) << n;
}

TEST(Outputs, EveryFileHonoursTheUmask) {
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(0)}) {
        std::string dir = m13test::temp_dir("umask");
        mode_t old = umask(mask);
        Ended fw = run_to_end("fireworks", {"--headless", "--out=" + dir, "--record=a.gif",
                                            "--snap=t300", "--input=t800 key Esc"});
        std::vector<std::string> beeping(kBeeping.begin() + 1, kBeeping.end());
        beeping.push_back("--headless");
        beeping.push_back("--out=" + dir + "/b");
        fs::create_directory(dir + "/b");
        Ended b3 = run_to_end("bounce3d", beeping);
        umask(old);
        ASSERT_EQ(fw.exit_code, 0) << fw.err;
        ASSERT_EQ(b3.exit_code, 0) << b3.err;
        for (const char* n : {"a.gif", "snap-t300.vga", "snap-t300.png", "snaps.txt", "text.txt",
                              "text.bin", "b/tones.txt"}) {
            struct stat st;
            ASSERT_EQ(stat((dir + "/" + n).c_str(), &st), 0) << n;
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << n << " with umask 0" << std::oct << mask;
        }
    }
}

TEST(Outputs, EndOfRunDumpsOnlyWhereOutSays) {
    // The dumps are written into --out; without it, nothing lands in the
    // directory the user happens to stand in.
    std::vector<std::string> args(kBeeping.begin() + 1, kBeeping.end());
    args.push_back("--headless");
    std::string cwd = m13test::temp_dir("cwd");
    SpawnOptions o;
    o.cwd = cwd;
    Ended plain = run_to_end("bounce3d", args, o);
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(m13test::list_dir(cwd), std::vector<std::string>{});
    args.push_back("--out=.");
    Ended out = run_to_end("bounce3d", args, o);
    EXPECT_EQ(out.exit_code, 0) << out.err;
    EXPECT_EQ(m13test::list_dir(cwd),
              (std::vector<std::string>{"text.bin", "text.txt", "tones.txt"}));
}

}  // namespace
