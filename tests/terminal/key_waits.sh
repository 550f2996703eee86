#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Waiting for a key in text mode on a real terminal (tmux), through snow's
# correction messages, which each wait for one key: each waits; Ctrl-Z is a
# key like any other and never leaves the program stopped; an unthrottled
# machine still sleeps while it waits; with standard output piped the
# question is out before the key is pressed; and with no keyboard at all
# (standard input at its end) nothing waits.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux timeout
host_need_built snow

host_begin
host_start_tmux keys
fail() {
    echo "FAIL: $*"
    t capture-pane -t keys -p 2>/dev/null | grep -v '^$' | head -40
    exit 1
}

host_shell_pane keys 100 30

shows() { t capture-pane -t keys -p | grep -c -F -- "$1" | sed 's/^[1-9][0-9]*$/yes/'; }
run() {  # COMMAND: typed into the pane's shell, which signals when it is done
    t send-keys -t keys "clear; $1; echo status=\$?; tmux -L $sock wait-for -S done" Enter
}
finished() { timeout 20 tmux -L "$sock" wait-for done || fail "$1: the shell did not come back"; }
program() { pgrep -P "$shell" -x snow | head -1; }
state() { sed 's/^.*) \(.\).*$/\1/' "/proc/$1/stat" 2>/dev/null; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
first="Too many snowflakes requested! Reducing to 2500."
second="Only 4 patterns available! Reducing to 4."

t send-keys -t keys "PS1='$ '; stty -g > $tmp/stty.before; tmux -L $sock wait-for -S done" Enter
finished setup

# Each message waits for its key; Ctrl-Z is the key for the first one.
run "$bin/snow 3000 9 --term"
wait_for yes shows "$first" || fail "no first message"
sleep 0.5
[[ "$(shows "$second")" == yes ]] && fail "the first message did not wait for a key"
prog="$(program)"
t send-keys -t keys C-z
wait_for yes shows "$second" || fail "Ctrl-Z was not taken as a key"
[[ "$(state "$prog")" == T ]] && fail "Ctrl-Z stopped the program"
[[ "$(shows Stopped)" == yes ]] && fail "Ctrl-Z stopped the program"
t send-keys -t keys x
wait_for 1 t display -p -t keys '#{alternate_on}' || fail "the second key did not go on to the picture"
t send-keys -t keys Escape
finished "Esc"
[[ "$(shows "Have a happy holiday season!")" == yes ]] || fail "no farewell after the picture"
[[ "$(shows status=0)" == yes ]] || fail "status after Esc"

# At --speed=max the wait sleeps all the same: over two seconds it uses far
# less than one core (a spinning wait takes all of it).
run "$bin/snow 3000 9 --term --speed=max"
wait_for yes shows "$first" || fail "max speed: no first message"
prog="$(program)"
before="$(cpu_ticks "$prog")"
sleep 2
used=$(($(cpu_ticks "$prog") - before))
ticks=$(getconf CLK_TCK)
((used < ticks)) || fail "max speed: the key wait used $used of $((2 * ticks)) clock ticks"
kill -TERM "$prog"
finished "max speed"

# Standard output piped: the question reaches it before the key is pressed.
run "$bin/snow 3000 9 --term | cat"
wait_for yes shows "$first" || fail "piped: the question is not out before the key"
[[ "$(shows "$second")" == yes ]] && fail "piped: the first message did not wait for a key"
t send-keys -t keys x
wait_for yes shows "$second" || fail "piped: no second message"
t send-keys -t keys y
finished "piped"
# With the picture's terminal piped away there is nothing to draw on.
[[ "$(shows "cannot draw in the terminal")" == yes ]] || fail "piped: no reason given"

# No keyboard: the end of input answers both messages.
run "$bin/snow 3000 9 --term </dev/null"
wait_for 1 t display -p -t keys '#{alternate_on}' || fail "no keyboard: the messages waited"
t send-keys -t keys C-c
finished "no keyboard"
[[ "$(shows "$second")" == yes ]] || fail "no keyboard: the second message is missing"
[[ "$(shows status=0)" == yes ]] || fail "no keyboard: status after Ctrl-C"

t send-keys -t keys "stty -g > $tmp/stty.after; tmux -L $sock wait-for -S done" Enter
finished "settings"
cmp -s "$tmp/stty.before" "$tmp/stty.after" || fail "the terminal settings are not restored"
echo "PASS"
