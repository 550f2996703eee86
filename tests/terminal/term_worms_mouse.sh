#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mouse in a terminal (tmux, no display): worms ends when the terminal
# reports the mouse moving, or a button, and not on the first report, which
# only says where the pointer is.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux
[[ -x "$bin/worms" ]] || { echo "SKIP: worms is not built"; exit 77; }

host_begin
host_start_tmux mouse
fail() {
    echo "FAIL: $*"
    t capture-pane -t "$session" -p 2>/dev/null | grep -v '^ *$' | tail -20
    exit 1
}
screen() { t display-message -t "$session" -p '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}'; }
ended() { t capture-pane -t "$session" -p | grep -c '^status=' ; }

# Each case: a name, the report that only places the pointer, the report
# that must end the run (SGR form: button code; column; row, M = press or
# motion).
cases=(
    "motion|"$'\e[<35;40;10M'"|"$'\e[<35;44;12M'
    "button|"$'\e[<35;40;10M'"|"$'\e[<0;40;10M'
)
for c in "${cases[@]}"; do
    IFS='|' read -r session first second <<<"$c"
    t -f /dev/null new-session -d -s "$session" -x 100 -y 30 \
        "unset DISPLAY WAYLAND_DISPLAY; '$bin/worms'; echo status=\$?; exec sleep 600"
    wait_for "1 1 1" screen || fail "$session: no picture with mouse reports on: $(screen)"
    t send-keys -t "$session" -l "$first"
    sleep 0.5
    [[ "$(ended)" == 0 ]] || fail "$session: the first report ended worms"
    t send-keys -t "$session" -l "$second"
    wait_for 1 ended || fail "$session: worms did not end"
    t capture-pane -t "$session" -p | grep -q '^status=0$' || fail "$session: exit status"
    [[ "$(screen)" == "0 0 0" ]] || fail "$session: modes left on: $(screen)"
done
echo "PASS"
