#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cinders drawn in a terminal (tmux), listening to a private PulseAudio
# server that is stopped while the picture is up: the one line saying so is
# not lost under the picture but shows on the terminal once the program has
# ended, and the run goes on to its end on Esc.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/../support/pulse.sh" || exit 1
host_need tmux
pulse_need
host_need_built cinders

host_begin
host_start_tmux audio-loss
fail() {
    echo "FAIL: $*"
    t capture-pane -t loss -p 2>/dev/null | grep -v '^$' | head -20
    exit 1
}
pane_has() { t capture-pane -t loss -p | grep -q "$1" && echo yes || echo no; }

pulse_start || fail "no sound server"

# Standard error goes to the terminal, as when a user runs the program.
t -f /dev/null new-session -d -s loss -x 100 -y 30 \
    "env -u DISPLAY -u WAYLAND_DISPLAY PULSE_SERVER=$PULSE_SERVER TERM=screen \
     $bin/cinders --term --audio-in=sink.monitor; echo status=\$?; exec sleep 600"
wait_for 1 t display-message -t loss -p '#{alternate_on}' || fail "no picture"
sleep 1
pulse_stop
sleep 1.5
[[ "$(t display-message -t loss -p '#{alternate_on}')" == 1 ]] || fail "the picture is gone"
t send-keys -t loss Escape
wait_for yes pane_has 'status=' || fail "cinders did not end on Esc"
t capture-pane -t loss -p | grep -v '^$'
[[ "$(pane_has 'status=0')" == yes ]] || fail "cinders did not end well"
said="$(t capture-pane -t loss -p | grep -c 'went away')"
[[ $said -eq 1 ]] || fail "the loss said $said times on the terminal, not once"
[[ "$(pane_has 'cinders: the capture device "sink.monitor" went away')" == yes ]] ||
    fail "the loss is not said"
echo "PASS"
