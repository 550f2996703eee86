#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A picture in the terminal under the shell's job control (tmux, an
# interactive bash): SIGTSTP leaves the alternate screen, gives back the
# cursor, the mouse and the terminal's settings, then stops; `fg` takes the
# terminal back and draws the whole picture again, and Esc still ends it;
# after `bg` the program runs on without touching the terminal, and SIGTERM
# ends it (no "Stopped (tty output)") with its recording finished.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux pgrep timeout
host_need_built fireworks

host_begin
host_start_tmux jobs
fail() {
    echo "FAIL: $*"
    t capture-pane -t jobs -p 2>/dev/null | tail -40
    exit 1
}

host_shell_pane jobs 100 30
tty="$(t display -p -t jobs '#{pane_tty}')"
run_step() {  # COMMAND...: type it into the shell, wait until it is done
    t send-keys -t jobs "$* ; tmux -L $sock wait-for -S step" Enter
    timeout 30 tmux -L "$sock" wait-for step || fail "step did not finish: $*"
}
run_step "PS1='$ '; stty -g > $tmp/stty.before; clear"

modes='#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag}'
modes_before="$(t display-message -t jobs -p "$modes")"
mode() { t display-message -t jobs -p "$1"; }
pane_has() { t capture-pane -t jobs -p | grep -c -- "$1" | sed 's/^[1-9][0-9]*$/yes/'; }
# The process state letter: T stopped, R or S running.
state() { awk '{print $3}' "/proc/$prog/stat" 2>/dev/null || echo gone; }
wait_tries=400

start() {  # GIF: fireworks in the terminal, recording; waits for its picture
    t send-keys -t jobs "clear; $bin/fireworks 5 90 --term --term-picture=halfblocks --record=$tmp/$1" Enter
    wait_for 1 mode '#{alternate_on}' || fail "no alternate screen"
    wait_for yes pane_has '▀\|▄' || fail "no half blocks drawn"
    prog="$(pgrep -s "$shell" -x fireworks | head -1)"
    [[ -n "$prog" ]] || fail "no fireworks process"
}
stop() {  # SIGTSTP: the terminal is the shell's again, as it was
    kill -TSTP "$prog"
    wait_for T state || fail "not stopped"
    wait_for "$modes_before" mode "$modes" || fail "modes after the stop: $(mode "$modes"), were $modes_before"
    wait_for yes pane_has 'Stopped' || fail "the shell did not report the stop"
    pane_has '▀\|▄' | grep -q yes && fail "the picture is left on the normal screen"
    run_step "stty -g > $tmp/stty.stopped"
    cmp -s "$tmp/stty.before" "$tmp/stty.stopped" || fail "the terminal settings are not given back"
}

# Stopped, then continued in the foreground: the picture is back in full.
start fg.gif
stop
t send-keys -t jobs "clear; fg; echo STATUS-\$?" Enter
wait_for 1 mode '#{alternate_on}' || fail "fg: the alternate screen is not taken back"
wait_for 0 mode '#{cursor_flag}' || fail "fg: the cursor is not hidden again"
# Fitted to 100 x 30: a picture of 30 rows, whole after the redraw.
rows_drawn() { t capture-pane -t jobs -p | grep -c '▀\|▄'; }
wait_for 30 rows_drawn || fail "fg: the picture is not drawn again in full"
t send-keys -t jobs Escape
wait_for yes pane_has 'STATUS-0' || fail "fg: Esc did not end the program with status 0"
[[ "$(mode "$modes")" == "$modes_before" ]] || fail "fg: modes after the end: $(mode "$modes")"

# Stopped, then continued in the background: it neither draws nor stops
# for the terminal, and SIGTERM ends it with its recording whole.
start bg.gif
stop
run_step "bg"
sleep 1
[[ "$(state)" == T ]] && fail "bg: stopped again (it touched the terminal)"
[[ "$(mode '#{alternate_on}')" == 0 ]] || fail "bg: the picture took the terminal in the background"
# The recording goes on (its buffer reaches the file now and then).
gif_size() { stat -c %s "$tmp"/bg.gif.* 2>/dev/null | head -1; }
size_then="$(gif_size)"
grown() { [[ "$(gif_size)" -gt "${size_then:-0}" ]] && echo yes || echo no; }
wait_for yes grown || fail "bg: the recording does not go on"
kill -TERM "$prog"
wait_for gone state || fail "bg: SIGTERM did not end it (state $(state))"
t send-keys -t jobs "" Enter
wait_for yes pane_has 'Terminated' || fail "bg: the shell does not report the end by SIGTERM"
tail -c 1 "$tmp/bg.gif" | od -An -tx1 | grep -q 3b || fail "bg: the recording has no trailer"
ls "$tmp"/bg.gif.* >/dev/null 2>&1 && fail "bg: a temporary file is left"
run_step "stty -g > $tmp/stty.after"
cmp -s "$tmp/stty.before" "$tmp/stty.after" || fail "bg: the terminal settings changed"
[[ "$(mode "$modes")" == "$modes_before" ]] || fail "bg: modes now $(mode "$modes")"

echo "PASS"
