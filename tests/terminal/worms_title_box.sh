#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# worms on a real terminal (tmux, no display): the screen saver runs in the
# terminal, Esc ends it, and the terminal's own screen comes back with the
# title box in its colours right below the line worms was started from and
# the prompt right below the box. Started on the last line, the terminal
# scrolls to make room and the box is whole on the screen. The lines above
# are untouched in both cases.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux timeout
host_need_built worms

host_begin
host_start_tmux worms-box
fail() {
    echo "FAIL: $*"
    t capture-pane -t box -p -S - 2>/dev/null | tail -40
    exit 1
}

# A shell in a 100 x 30 pane with a plain prompt and no display.
rows=30
host_shell_pane box 100 "$rows"
t set-option -t box history-limit 5000 >/dev/null
run_step() {  # COMMAND...: type it into the shell, wait until it is done
    t send-keys -t box "$* ; tmux -L $sock wait-for -S step" Enter
    timeout 30 tmux -L "$sock" wait-for step || fail "step did not finish: $*"
}
run_step "PS1='$ '; clear"

picture_on() { [[ "$(t display -p -t box '#{alternate_on}')" == 1 ]]; }

# Runs worms live in the terminal after SETUP, ends it with Esc once its
# picture is up, and waits for the shell to go on.
run_worms() {  # MARKER SETUP
    t send-keys -t box "$2; echo COMMAND-$1; $bin/worms --term; echo AFTER-$1 \$?; tmux -L $sock wait-for -S step" Enter
    for _ in $(seq 200); do
        picture_on && break
        sleep 0.05
    done
    picture_on || fail "$1: the screen saver never showed its picture"
    t send-keys -t box Escape
    timeout 30 tmux -L "$sock" wait-for step || fail "$1: worms did not end on Esc"
    t capture-pane -t box -p -e -S - >"$tmp/esc.txt"
    t capture-pane -t box -p -S - >"$tmp/plain.txt"
    t capture-pane -t box -p >"$tmp/visible.txt"
    picture_on && fail "$1: the terminal is left on the picture's screen"
    [[ "$(t display -p -t box '#{cursor_flag}')" == 1 ]] || fail "$1: the cursor is hidden"
}

line_of() { grep -n -x -F -- "$1" "$tmp/plain.txt" | head -1 | cut -d: -f1; }
line() { sed -n "${1}p" "$tmp/plain.txt"; }
esc_line() { sed -n "${1}p" "$tmp/esc.txt"; }
# True when TEXT is drawn in the colour an SGR CODE selects: the code alone
# or at the end of a combined sequence, maybe followed by a background.
coloured() {  # ESCAPED_LINE CODE TEXT
    local lead='[[;]' bg=$'(\e\\[(4[0-9]|10[0-7])m)*'
    [[ "$1" =~ $lead$2m$bg"$3" ]]
}

frame_h="$(printf '─%.0s' $(seq 49))"
check_box() {  # MARKER: the box right below the marker, the prompt below it
    local m="$1" cmd top e
    cmd="$(line_of "COMMAND-$m")"
    [[ -n "$cmd" ]] || fail "$m: no command marker"
    top=$((cmd + 1))
    local want=(
        "┌${frame_h}┐"
        "│ ▓▒░                                         ░▒▓ │"
        "│ ▓▒░               ((( Worms )))             ░▒▓ │"
        "│ ▓▒░                                         ░▒▓ │"
        "│           In STEREO (Where Available)           │"
        "│                                                 │"
    )
    for i in "${!want[@]}"; do
        [[ "$(line $((top + i)))" == "${want[$i]}" ]] ||
            fail "$m: box row $((i + 1)) is '$(line $((top + i)))', not '${want[$i]}'"
    done
    for i in 6 7 8 9; do
        [[ "$(line $((top + i)))" =~ ^│.{49}│$ && "$(line $((top + i)))" =~ [A-Za-z] ]] ||
            fail "$m: credit row $((i + 1)): '$(line $((top + i)))'"
    done
    [[ "$(line $((top + 10)))" == "└${frame_h}┘" ]] || fail "$m: the bottom line: '$(line $((top + 10)))'"
    [[ "$(line $((top + 11)))" == "AFTER-$m 0" ]] ||
        fail "$m: the prompt does not come back right below the box: '$(line $((top + 11)))'"

    # Black on blue for the frame, blue shades beside the light cyan band,
    # the word between brackets shading from dark grey to white, white for
    # the first credit line and light grey for the others.
    e="$(esc_line "$top")"
    coloured "$e" 44 "" || fail "$m: the frame is not on blue: $(printf %q "$e")"
    coloured "$e" 30 "" || fail "$m: the frame is not drawn in black"
    e="$(esc_line $((top + 2)))"
    coloured "$e" 34 "▓▒░" || fail "$m: the shades are not blue: $(printf %q "$e")"
    coloured "$e" 96 " Worms " || fail "$m: the word is not light cyan: $(printf %q "$e")"
    coloured "$e" 90 "(" && coloured "$e" 97 "(" && coloured "$e" 97 ")" && coloured "$e" 90 ")" ||
        fail "$m: the brackets do not shade: $(printf %q "$e")"
    e="$(esc_line $((top + 4)))"
    coloured "$e" 96 "          In STEREO" || fail "$m: the stereo line: $(printf %q "$e")"
    coloured "$(esc_line $((top + 6)))" 97 "" || fail "$m: the first credit line is not white"
    coloured "$(esc_line $((top + 7)))" 37 "" || fail "$m: the second credit line is not light grey"
    e="$(esc_line $((top + 11)))"
    if [[ "$e" =~ $'\e'\[[0-9\;]*(3[0-6]|4[0-7]|9[0-7]|10[0-7])m ]]; then
        fail "$m: the line after the box is still coloured: $(printf %q "$e")"
    fi
}

# ---------------------------------------------------------------- at the top
run_worms TOP "clear; echo ABOVE"
check_box TOP
[[ "$(line $(($(line_of COMMAND-TOP) - 1)))" == "ABOVE" ]] || fail "TOP: the line above the command changed"

# ------------------------------------------------------- on the last line
# The command starts on the pane's last line: the box needs the terminal to
# scroll, and then stands whole on the screen, followed by the prompt on the
# last line.
run_worms BOTTOM "clear; seq 1 60"
check_box BOTTOM
cmd="$(line_of COMMAND-BOTTOM)"
for i in $(seq 1 60); do
    [[ "$(line $((cmd - 61 + i)))" == "$i" ]] || fail "BOTTOM: the line $i above the command changed"
done
[[ "$(sed -n "$((rows - 13))p" "$tmp/visible.txt")" == "COMMAND-BOTTOM" ]] ||
    fail "BOTTOM: the terminal did not scroll the box into view: $(cat "$tmp/visible.txt")"
[[ "$(sed -n "$((rows - 1))p" "$tmp/visible.txt")" == "AFTER-BOTTOM 0" ]] ||
    fail "BOTTOM: the prompt is not below the box on the screen"

echo "PASS"
