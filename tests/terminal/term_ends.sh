#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The edges of a run in a terminal (tmux, an interactive bash): a warning
# that arises while the picture covers the terminal is shown once the
# terminal is back; a terminal that cannot draw (TERM=dumb) is no terminal
# for the picture; SIGHUP and SIGTERM during a recording finish it, give the
# terminal back and end the program by the signal, as the shell reports.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux pgrep timeout
host_need_built fireworks

host_begin
host_start_tmux ends
fail() {
    echo "FAIL: $*"
    t capture-pane -t ends -p 2>/dev/null | tail -40
    exit 1
}

host_shell_pane ends 100 30
run_step() {  # COMMAND...: type it into the shell, wait until it is done
    t send-keys -t ends "$* ; tmux -L $sock wait-for -S step" Enter
    timeout 30 tmux -L "$sock" wait-for step || fail "step did not finish: $*"
}
run_step "PS1='$ '; ulimit -c 0; stty -g > $tmp/stty.before; clear"
modes='#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag}'
modes_before="$(t display-message -t ends -p "$modes")"
mode() { t display-message -t ends -p "$1"; }
pane_has() { t capture-pane -t ends -p | grep -c -- "$1" | sed 's/^[1-9][0-9]*$/yes/'; }
wait_tries=400
restored() {  # WHAT: modes and settings as before
    [[ "$(mode "$modes")" == "$modes_before" ]] || fail "$1: modes $(mode "$modes"), were $modes_before"
    run_step "stty -g > $tmp/stty.$1"
    cmp -s "$tmp/stty.before" "$tmp/stty.$1" || fail "$1: the terminal settings changed"
}

# A snapshot that cannot be written while the picture is up: the line
# saying so is on the normal screen after the program, and the status is 74.
mkdir "$tmp/w"
ln -s /dev/full "$tmp/w/snap-t300.vga"
t send-keys -t ends "clear; $bin/fireworks --term --snap=t300 --out=$tmp/w; echo STATUS-\$?" Enter
wait_for 1 mode '#{alternate_on}' || fail "warning: no picture"
sleep 1
t send-keys -t ends Escape
wait_for yes pane_has 'STATUS-' || fail "warning: the program did not end"
pane_has "fireworks: cannot write $tmp/w/snap-t300.vga: No space left on device" | grep -q yes ||
    fail "warning: the failed snapshot is not reported after the picture"
pane_has 'STATUS-74' | grep -q yes || fail "warning: status is not 74"
restored warning

# TERM=dumb: no picture with escape sequences, one line and status 3,
# with --term or without; headless runs all the same.
for opt in "" --term; do
    run_step "clear; TERM=dumb $bin/fireworks $opt 2>$tmp/dumb.err; echo STATUS-\$? >$tmp/dumb.status"
    [[ "$(cat "$tmp/dumb.status")" == STATUS-3 ]] || fail "TERM=dumb $opt: $(cat "$tmp/dumb.status")"
    [[ "$(wc -l <"$tmp/dumb.err")" == 1 ]] || fail "TERM=dumb $opt: $(cat "$tmp/dumb.err")"
    grep -q "TERM=dumb" "$tmp/dumb.err" || fail "TERM=dumb $opt: the reason is not given: $(cat "$tmp/dumb.err")"
    # The counts line came out as plain text, the way a dumb terminal takes it.
    t capture-pane -t ends -p -e | grep -q $'^Fireworks: 1 / Particles: 20$' ||
        fail "TERM=dumb $opt: the text is not plain"
done
run_step "clear; TERM=dumb $bin/fireworks --headless --out=$tmp/h --input='t500 key Esc'; echo STATUS-\$?"
pane_has 'STATUS-0' | grep -q yes || fail "TERM=dumb --headless did not run"
restored dumb

# SIGHUP and SIGTERM in the middle of a recorded run in the terminal.
for sig in HUP TERM; do
    t send-keys -t ends "clear; $bin/fireworks 5 90 --term --record=$tmp/$sig.gif" Enter
    wait_for 1 mode '#{alternate_on}' || fail "$sig: no picture"
    wait_for yes pane_has '▀\|▄' || fail "$sig: no half blocks drawn"
    sleep 0.5
    kill -"$sig" "$(pgrep -s "$shell" -x fireworks | head -1)"
    report=Hangup
    [[ $sig == TERM ]] && report=Terminated
    wait_for yes pane_has "^$report" || fail "$sig: the shell does not report the end by SIG$sig"
    tail -c 1 "$tmp/$sig.gif" | od -An -tx1 | grep -q 3b || fail "$sig: the recording has no trailer"
    ls "$tmp/$sig".gif.* >/dev/null 2>&1 && fail "$sig: a temporary file is left"
    pane_has '▀\|▄' | grep -q yes && fail "$sig: the picture is left on the normal screen"
    restored "$sig"
done

echo "PASS"
