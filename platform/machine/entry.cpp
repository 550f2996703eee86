// SPDX-License-Identifier: MIT
// The process entry of every program: takes the machine's options out of the
// command line, checks them, builds the machine, runs the program, shuts the
// machine down. Compiled into each program with MODE13_PROGRAM set to its
// name.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/hosts/live_host.h"
#include "platform/hosts/run_checks.h"
#include "platform/hosts/sound/sound_start.h"
#include "platform/hosts/term/text_mirror_terminal.h"
#include "platform/hosts/term/tty_owner.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_data.h"
#include "platform/machine/signals.h"
#include "platform/output/file_out.h"

#ifndef MODE13_PROGRAM
#error "MODE13_PROGRAM must name the program"
#endif
#ifndef MODE13_VERSION
#error "MODE13_VERSION must give the suite's version"
#endif

int dos_main(int argc, char* argv[]);

namespace {

// How long (seconds) the machine has to finish its files after a signal
// before the process ends without them; the way back from there waits for
// the terminal at most a few tenths more, so that every signal ends the run
// within 3 seconds.
constexpr double kGraceSeconds = 2.5;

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
        pc::tty::ending();
        pc::start_alarm_timer(kGraceSeconds);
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
    pc::make_alarm_timer();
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

// The run cannot start: one line, and the status of a bad option.
int refuse(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", pc::machine().program.c_str(), line.c_str());
    return 2;
}

// The machine for the run: its costs, its host, the program's keys for F1,
// the scripted input, the snapshots, the time limit and the clock.
void build_machine(pc::Machine& m) {
    pc::Options& o = m.options;
    m.profile = &pc::profile_for(m.program);
    m.key_help = pc::key_table_text(m.program, pc::program_key_table) +
                 "\nF2 frame rate line on/off\nEsc ends, any other key: back";
    m.frame_rate_shown = o.fps;
    bool headless = o.backend == pc::BackendKind::Headless;
    m.host = headless ? pc::make_headless_host() : pc::make_live_host(o, m.program);
    if (!o.clock_set && !headless) o.clock = int64_t(std::time(nullptr));
    for (const pc::InputEvent& ev : o.input) m.schedule.add(ev);
    for (const pc::When& w : o.snaps) m.schedule.add_snapshot(w);
    m.schedule.set_time_limit(o.max_time);
    if (!o.snaps.empty()) std::remove((o.out_dir + "/snaps.txt").c_str());
    m.clock.wall_anchor_s = pc::wall_seconds();
    m.clock.virtual_anchor_ns = 0;
    m.frame_rate.start(m.clock.wall_anchor_s);
}

// Runs the program on its own arguments; the process ends with it.
[[noreturn]] void run(const char* argv0, const std::vector<std::string>& program_args) {
    std::vector<std::string> args{argv0};
    args.insert(args.end(), program_args.begin(), program_args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pc::install_text_mirror();
    pc::end_run(dos_main(int(args.size()), argv.data()));
}

}  // namespace

int main(int argc, char* argv[]) {
    fill_standard_descriptors();
    pc::Machine& m = pc::machine();
    m.program = MODE13_PROGRAM;
    pc::ParseResult parsed = pc::parse_program_options(m.program, argc, argv, m.options);
    if (!parsed.ok) return refuse(parsed.error);
    // What the command line asks to be told instead of a run.
    if (m.options.help) {
        std::fputs(pc::options_help(m.program).c_str(), stdout);
        return 0;
    }
    if (m.options.version) {
        std::printf("%s (mode13) %s\n", m.program.c_str(), MODE13_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 74;
    }
    if (m.options.keys) {
        std::fputs(pc::key_table_text(m.program, pc::program_key_table).c_str(), stdout);
        return 0;
    }
    if (m.options.audio_in == "list") return pc::list_sound_inputs(stdout);
    install_signal_handlers();
    if (std::string error; !pc::check_options(m, pc::program_arguments, parsed.program_args, error))
        return refuse(error);
    build_machine(m);
    run(argc > 0 ? argv[0] : m.program.c_str(), parsed.program_args);
}
