// SPDX-License-Identifier: MIT
#include "platform/machine/signals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace pc {

void set_signal_handler(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void raise_with_default_action(int sig) {
    // The default action goes in before the signal is unblocked, so that one already pending does
    // not reach the old handler. While blocked, the raise below would only leave the signal
    // pending.
    set_signal_handler(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// The browser's runtime has no POSIX timers: alarm() serves there.
#if defined(__EMSCRIPTEN__)
void make_alarm_timer() {}

void start_alarm_timer(double seconds) {
    alarm(unsigned(seconds + 0.999));
}
#else
namespace {
timer_t alarm_timer;
volatile sig_atomic_t have_alarm_timer = 0;
}  // namespace

void make_alarm_timer() {
    if (have_alarm_timer) return;
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGALRM;
    // If creation fails the flag stays 0, and start_alarm_timer() falls back to alarm().
    if (timer_create(CLOCK_MONOTONIC, &ev, &alarm_timer) == 0) have_alarm_timer = 1;
}

void start_alarm_timer(double seconds) {
    if (!have_alarm_timer) {
        alarm(unsigned(seconds + 0.999));
        return;
    }
    itimerspec t{};
    t.it_value.tv_sec = time_t(seconds);
    // 1.5 seconds gives tv_sec 1 and tv_nsec 500,000,000. The interval stays zero, so the timer
    // fires once; starting it again replaces the time left.
    t.it_value.tv_nsec = long((seconds - double(time_t(seconds))) * 1e9);
    timer_settime(alarm_timer, 0, &t, nullptr);
}
#endif

}  // namespace pc
