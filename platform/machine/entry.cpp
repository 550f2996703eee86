// The process entry of every program: takes the machine's options out of the
// command line, builds the machine, runs the program, shuts the machine down.
// Compiled into each program with MODE13_PROGRAM set to its name.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/hosts/audio_in.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/term/text_mirror_terminal.h"
#include "platform/hosts/term/tty_owner.h"
#include "platform/hosts/x11_link.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_data.h"
#include "platform/machine/signals.h"
#include "platform/output/file_out.h"

#ifndef MODE13_PROGRAM
#error "MODE13_PROGRAM must name the program"
#endif

int dos_main(int argc, char* argv[]);

namespace {

// How long (seconds) the machine has to finish its files after a signal
// before the process ends without them.
constexpr unsigned kGraceSeconds = 3;

// Ends the process at once by the signal, with the terminal restored and no
// half-written file left: only async-signal-safe calls.
[[noreturn]] void die_now(int sig) {
    pc::tty::emergency_restore();
    pc::remove_unfinished_files();
    pc::die_of_signal(sig);
}

// A signal that ends the run: the machine finishes the run at its next
// synchronisation point (recordings, dumps, the terminal), then dies of the
// signal. When that does not happen within the grace time, or another such
// signal comes, the process ends at once. A closed pipe never hurries it:
// writes to it fail from then on and are reported.
void end_by_signal(int sig) {
    pc::Machine& m = pc::machine();
    if (m.pending_signal == 0) {
        m.pending_signal = sig;
        alarm(kGraceSeconds);
        return;
    }
    if (sig == SIGPIPE) return;
    die_now(m.pending_signal);
}

// The first Ctrl-C asks the program to end as Esc does; the second ends the
// run as a kill would.
void on_interrupt(int) {
    pc::Machine& m = pc::machine();
    if (m.interrupts == 0 && m.pending_signal == 0 && !m.shut_down) {
        m.interrupts = m.interrupts + 1;
        return;
    }
    end_by_signal(SIGINT);
}

void on_terminate(int sig) {
    end_by_signal(sig);
}

// The grace time after a signal is over.
void on_alarm(int) {
    int sig = pc::machine().pending_signal;
    die_now(sig ? sig : SIGALRM);
}

// A crash still leaves the terminal usable, then takes its ordinary course
// (the handler is reset on entry, so the signal raised again is fatal).
void on_fatal(int sig) {
    pc::tty::emergency_restore();
    pc::remove_unfinished_files();
    raise(sig);
}

// Descriptors 0, 1 and 2 that the process was started without are opened on
// /dev/null, so that no file the run opens takes their place and gets the
// program's text.
void fill_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
}

void install_signal_handlers() {
    // A parent may have started the process with signals blocked (the mask
    // is inherited): those that end or stop the run must come through, and
    // the grace alarm with them.
    sigset_t ours;
    sigemptyset(&ours);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGTSTP, SIGCONT})
        sigaddset(&ours, sig);
    sigprocmask(SIG_UNBLOCK, &ours, nullptr);
    // Writes and reads cut by a signal go on: the run decides at its next
    // synchronisation point what the signal means.
    pc::set_signal_handler(SIGINT, on_interrupt, SA_RESTART);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        pc::set_signal_handler(sig, on_terminate, SA_RESTART);
    pc::set_signal_handler(SIGALRM, on_alarm, SA_RESTART);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        // Where a sanitizer has its own crash report, it keeps it.
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            pc::set_signal_handler(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
    }
    pc::tty::install_job_control();
}

bool headless_or_term(const pc::Options& o) {
    return o.backend == pc::BackendKind::Headless || o.backend == pc::BackendKind::Term;
}

}  // namespace

int main(int argc, char* argv[]) {
    fill_standard_descriptors();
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
    if (parsed.keys) {
        std::fputs(pc::key_table_text(m.program, pc::program_key_table).c_str(), stdout);
        return 0;
    }
    std::string named_error;
    if (!pc::place_named_arguments(pc::program_arguments, parsed.named_args, parsed.program_args,
                                   named_error)) {
        std::fprintf(stderr, "%s: %s\n", m.program.c_str(), named_error.c_str());
        return 2;
    }
    install_signal_handlers();
    pc::Options& o = m.options;
    if (std::string e; !headless_or_term(o) && !pc::x11::check_host_window(o, e)) {
        std::fprintf(stderr, "%s: %s\n", m.program.c_str(), e.c_str());
        return 2;
    }
    if (o.audio_in == "list") return pc::audio_in_list(stdout);
    if (std::string error; !pc::audio_in_check(o.audio_in, error)) {
        std::fprintf(stderr, "%s: option --audio-in: %s\n", m.program.c_str(), error.c_str());
        return 2;
    }
    m.profile = &pc::profile_for(m.program);
    m.key_help =
        pc::key_table_text(m.program, pc::program_key_table) + "\nEsc ends, any other key: back";
    bool headless = o.backend == pc::BackendKind::Headless;
    m.host = headless ? pc::make_headless_host() : pc::make_live_host(o, m.program);
    m.sound_input_opener = pc::open_sound_input;
    if (!o.clock_set && !headless) o.clock = int64_t(std::time(nullptr));
    for (const pc::InputEvent& ev : o.input) m.schedule.add(ev);
    for (const pc::When& w : o.snaps) m.schedule.add_snapshot(w);
    m.schedule.set_time_limit(o.max_time);

    std::error_code ec;
    if (!std::filesystem::is_directory(o.out_dir) &&
        !std::filesystem::create_directories(o.out_dir, ec)) {
        std::fprintf(stderr, "%s: option --out: cannot make directory %s\n", m.program.c_str(),
                     o.out_dir.c_str());
        return 2;
    }
    if (!o.snaps.empty()) std::remove((o.out_dir + "/snaps.txt").c_str());
    if (!o.text_screen.empty()) {
        std::string error;
        if (!pc::text_screen_load(o.text_screen, error)) {
            std::fprintf(stderr, "%s: option --text-screen: %s\n", m.program.c_str(),
                         error.c_str());
            return 2;
        }
    }
    if (!o.record.empty()) {
        // A relative name is in the --out directory, as every output is.
        std::string path = o.record[0] == '/' ? o.record : o.out_dir + "/" + o.record;
        std::string error;
        if (!m.recorder.start(path, error)) {
            std::fprintf(stderr, "%s: option --record: %s\n", m.program.c_str(), error.c_str());
            return 2;
        }
    }

    m.clock.wall_anchor_s = pc::wall_seconds();
    m.clock.virtual_anchor_ns = 0;

    std::vector<std::string> args;
    args.push_back(argc > 0 ? argv[0] : m.program);
    for (auto& a : parsed.program_args) args.push_back(a);
    std::vector<char*> program_argv;
    for (auto& a : args) program_argv.push_back(a.data());
    program_argv.push_back(nullptr);

    pc::install_text_mirror();
    pc::end_run(dos_main(int(args.size()), program_argv.data()));
}
