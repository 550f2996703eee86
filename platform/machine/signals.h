// SPDX-License-Identifier: MIT
#pragma once
// The few signal calls the machine and its hosts share. Both are
// async-signal-safe, for use in handlers too.

namespace pc {

// Sets a signal's handler (a function, SIG_DFL or SIG_IGN) with an empty
// mask and these flags.
void set_signal_handler(int sig, void (*handler)(int), int flags);

// Raises the signal with its default action and unblocked: the process dies
// of it (or stops, and goes on here when continued).
void raise_with_default_action(int sig);

// A timer that raises SIGALRM once, `seconds` after it is started (to the
// millisecond where the system has POSIX timers, else in whole seconds,
// rounded up, by alarm()). Made once, before a handler starts it; starting
// it is async-signal-safe.
void make_alarm_timer();
void start_alarm_timer(double seconds);

}  // namespace pc
