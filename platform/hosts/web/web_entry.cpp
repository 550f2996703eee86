// The process entry of every program in the page: the machine's options and
// the program's arguments come from the page (Module.arguments, from the
// form or the page's URL), the machine runs live, paced by the page's clock,
// and draws through the browser host.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/machine.h"
#include "platform/text_screen.h"
#include "platform/vga.h"

#ifndef MODE13_PROGRAM
#error "MODE13_PROGRAM must name the program"
#endif

int dos_main(int argc, char* argv[]);

// clang-format off
// The page's standard input is no terminal anyone types into: reading it
// finds nothing (rather than the browser's prompt box), and keys come
// through the page's events.
EM_JS(void, js_quiet_stdin, (), {
    if (typeof TTY != "undefined") TTY.default_tty_ops.get_char = function() { return undefined; };
});
// clang-format on

int main(int argc, char* argv[]) {
    js_quiet_stdin();
    pc::Machine& m = pc::machine();
    m.program = MODE13_PROGRAM;

    pc::ParseResult parsed = pc::parse_options(argc, argv, m.options);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n", m.program.c_str(), parsed.error.c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(pc::options_help(m.program).c_str(), stdout);
        return 0;
    }
    pc::Options& o = m.options;
    m.profile = &pc::profile_for(m.program);
    // The page is always live: what --window, --term or --headless ask for
    // is the page here.
    m.headless = false;
    if (!o.clock_set) o.clock = int64_t(std::time(nullptr));
    m.events = o.input;
    m.delivered.assign(m.events.size(), false);
    m.snaps = o.snaps;
    m.snapped.assign(m.snaps.size(), false);
    pc::vga_load_default_palette();

    mkdir(o.out_dir.c_str(), 0777);
    if (!o.text_screen.empty()) {
        std::string error;
        if (!pc::text_screen_load(o.text_screen, error)) {
            std::fprintf(stderr, "%s: option --text-screen: %s\n", m.program.c_str(),
                         error.c_str());
            return 2;
        }
    }
    if (!o.record.empty()) {
        std::fprintf(stderr, "%s: option --record: the browser build records no GIF files\n",
                     m.program.c_str());
        return 2;
    }

    // The page stands behind the machine from the start, so that text pages
    // and key waits before any graphics reach it too.
    std::string error;
    m.backend = pc::make_window_backend(o, error);
    pc::set_text_mirror(pc::make_plain_mirror(stdout));

    m.wall_anchor_s = pc::wall_seconds();
    m.virtual_anchor_ns = 0;

    std::vector<std::string> args;
    args.push_back(m.program);
    for (auto& a : parsed.program_args) args.push_back(a);
    std::vector<char*> program_argv;
    for (auto& a : args) program_argv.push_back(a.data());
    program_argv.push_back(nullptr);

    int status = dos_main(int(args.size()), program_argv.data());
    pc::shutdown_machine();
    // An explicit exit, as dos_exit makes: a main that returns after the
    // program was suspended returns to a timer, not to the runtime, and the
    // page would never hear that the program ended.
    std::exit(status);
}
