#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Text mode on a real terminal (tmux): the farewell boxes of voidglide and
# crosswarp sit right below the command line in their colours and the prompt
# comes back right below them; fireworks' two pages follow each other with no
# gap; the scrollback above stays whole; and after SIGTERM, a double Ctrl-C
# or a crash in the middle of a text page the terminal is back to its own settings,
# colours and cursor, with the shell continuing below the page.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux pgrep timeout
host_need_built voidglide crosswarp fireworks

host_begin
host_start_tmux pages
fail() {
    echo "FAIL: $*"
    t capture-pane -t pages -p -S - 2>/dev/null | tail -60
    exit 1
}

# A shell in a 100 x 40 pane with a plain prompt; each step ends by
# signalling a tmux channel, so the test waits for it without guessing.
host_shell_pane pages 100 40
t set-option -t pages history-limit 5000 >/dev/null
run_step() {  # COMMAND...: type it into the shell, wait until it is done
    t send-keys -t pages "$* ; tmux -L $sock wait-for -S step" Enter
    timeout 30 tmux -L "$sock" wait-for step || fail "step did not finish: $*"
}
run_step "PS1='$ '; ulimit -c 0; stty -g > $tmp/stty.before; clear"

# Everything the pane holds, history included, with and without its escapes.
capture() {
    t capture-pane -t pages -p -e -S - >"$tmp/esc.txt"
    t capture-pane -t pages -p -S - >"$tmp/plain.txt"
}
# The number of the first line (1-based) that is exactly TEXT.
line_of() { grep -n -x -F -- "$1" "$tmp/plain.txt" | head -1 | cut -d: -f1; }
line() { sed -n "${1}p" "$tmp/plain.txt"; }
esc_line() { sed -n "${1}p" "$tmp/esc.txt"; }

# ---------------------------------------------------------------- the boxes
run_step "echo SCROLLBACK; seq 1 80; echo COMMAND-V; $bin/voidglide --headless --input='p3 key Esc' --out=$tmp/v; echo AFTER-V \$?"
run_step "echo COMMAND-C; $bin/crosswarp --headless --input='p3 key Esc' --out=$tmp/c; echo AFTER-C \$?"
capture

first="$(line_of SCROLLBACK)"
[[ -n "$first" ]] || fail "no scrollback marker"
for i in $(seq 1 80); do
    [[ "$(line $((first + i)))" == "$i" ]] || fail "the scrollback above the program changed at its line $i"
done

check_box() {  # VARIANT TITLE
    local v="$1" title="$2" cmd top
    cmd="$(line_of "COMMAND-$v")"
    [[ -n "$cmd" ]] || fail "no command marker for $v"
    top=$((cmd + 1))
    [[ "$(line "$top")" == "┌─[$title]"* ]] || fail "$v: the box does not start right below the command: '$(line "$top")'"
    [[ "$(line "$top")" == *"┐" ]] || fail "$v: the top border is not closed"
    for r in $(seq 1 7); do
        [[ "$(line $((top + r)))" =~ ^│.{66}│$ ]] || fail "$v: middle line $r: '$(line $((top + r)))'"
    done
    [[ "$(line $((top + 2)))" == "│ If you like this program and want to see more programs like"* ]] ||
        fail "$v: the text of row 3"
    [[ "$(line $((top + 8)))" =~ ^└─{46}\[.{17}\]─┘$ ]] || fail "$v: the bottom border: '$(line $((top + 8)))'"
    [[ "$(line $((top + 9)))" == "AFTER-$v 0" ]] ||
        fail "$v: the prompt does not come back right below the box: '$(line $((top + 9)))'"

    # Colours: white on blue for the frame, light green for the title, and
    # nothing coloured once the program is gone.
    local e
    e="$(esc_line "$top")"
    [[ "$e" == *$'\e[44m'* || "$e" == *';44m'* ]] || fail "$v: the box is not on blue: $(printf %q "$e")"
    [[ "$e" == *$'\e[92m'"$title"* || "$e" == *";92m$title"* ]] || fail "$v: the title is not light green"
    e="$(esc_line $((top + 9)))"
    if [[ "$e" =~ $'\e'\[[0-9\;]*(4[0-7]|10[0-7])m ]]; then
        fail "$v: the line after the box is still coloured: $(printf %q "$e")"
    fi
}
check_box V "Thanks for using Voidglide 4!"
check_box C "Thanks for using this program!"
[[ "$(t display -p -t pages '#{cursor_flag}')" == 1 ]] || fail "the cursor is hidden after the boxes"

# ---------------------------------------------------------------- fireworks
run_step "clear; echo COMMAND-F; $bin/fireworks 3 50 --headless --input='p3 key Esc' --out=$tmp/f; echo AFTER-F \$?"
capture
cmd="$(line_of COMMAND-F)"
[[ "$(line $((cmd + 1)))" == "Fireworks: 3 / Particles: 50" ]] || fail "fireworks: the counts line: '$(line $((cmd + 1)))'"
[[ "$(line $((cmd + 2)))" == "Thanks for using the program!" ]] ||
    fail "fireworks: the second page does not follow the first: '$(line $((cmd + 2)))'"
[[ "$(line $((cmd + 3)))" == "" ]] || fail "fireworks: its closing blank line"
[[ "$(line $((cmd + 4)))" == "AFTER-F 0" ]] || fail "fireworks: the prompt: '$(line $((cmd + 4)))'"

# ---------------------------------------------------------------- signals
# fireworks live at a hundredth of its speed sits in its text page (the
# half-second pause after the counts line) for long enough to be stopped
# there: by SIGTERM, by two Ctrl-C and by a crash.
tty="$(t display -p -t pages '#{pane_tty}')"
stopped_in_text() {  # MARKER [WRAP]: start fireworks (WRAP: in "(... PROGRAM)"), wait until it reads the terminal raw
    local run="$bin/fireworks 2 9 --window --speed=0.01"
    [[ $# -ge 2 ]] && run="($2 $run)"
    t send-keys -t pages "clear; echo COMMAND-$1; $run; echo AFTER-$1 \$?; stty -g > $tmp/stty.$1; tmux -L $sock wait-for -S step" Enter
    for _ in $(seq 300); do
        prog="$(pgrep -s "$shell" -x fireworks | head -1)"
        if [[ -n "$prog" ]] && stty -F "$tty" -a 2>/dev/null | grep -q -- '-icanon'; then return 0; fi
        sleep 0.05
    done
    fail "$1: fireworks did not reach its text page in raw mode"
}
after_stop() {  # MARKER STATUS [SHELL_REPORT]
    timeout 30 tmux -L "$sock" wait-for step || fail "$1: the shell did not go on"
    capture
    cmd="$(line_of "COMMAND-$1")"
    [[ "$(line $((cmd + 1)))" == "Fireworks: 2 / Particles: 9" ]] || fail "$1: the counts line: '$(line $((cmd + 1)))'"
    local next=$((cmd + 2))
    if [[ $# -ge 3 ]]; then  # the shell's own report of the crash comes first
        [[ "$(line $next)" == "$3" ]] || fail "$1: the shell's report is not right below the page: '$(line $next)'"
        next=$((next + 1))
    fi
    [[ "$(line $next)" == "AFTER-$1 $2" ]] || fail "$1: the shell does not go on right below the page: '$(line $next)'"
    # The shell's line editor changes the modes while it waits, so compare
    # what the shell saw right after the program with what it had before.
    cmp -s "$tmp/stty.before" "$tmp/stty.$1" || fail "$1: the terminal settings are not restored"
    [[ "$(t display -p -t pages '#{cursor_flag}')" == 1 ]] || fail "$1: the cursor is hidden"
}

# The program dies of the signal after its cleanup, so the shell reports
# it as it does for any program killed so.
stopped_in_text TERM
kill -TERM "$prog"
after_stop TERM 143 "Terminated"

# A program that dies of Ctrl-C makes the shell drop the rest of the
# command line, as it should; a subshell that ignores the interrupt keeps the
# line going for the test.
stopped_in_text INT "trap : INT;"
t send-keys -t pages C-c
t send-keys -t pages C-c
after_stop INT 130

# A crash (here a segmentation fault from outside) restores the terminal too;
# a sanitizer build reports crashes its own way instead.
if grep -q -a __asan_init "$bin/fireworks"; then
    echo "note: sanitizer build, the crash case is left out"
else
    stopped_in_text SEGV
    kill -SEGV "$prog"
    after_stop SEGV 139 "Segmentation fault"
fi

echo "PASS"
