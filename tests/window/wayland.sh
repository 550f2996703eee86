#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window on Wayland compositors the test runs (Weston). One that SDL
# cannot use (headless, with no seat; not there; taking the connection and
# never answering) is one line and status 3, whether the window was asked
# for or chosen, and SDL is never let near it. Weston on an X server
# (Xvfb), with a seat, gets the window at the largest whole scale that fits
# its output.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need weston Xvfb python3
host_need_built fireworks

host_begin
weston=""
silent=""
host_end_on_exit weston silent
fail() {
    echo "FAIL: $*"
    cat "$tmp/err" 2>/dev/null
    tail -5 "$tmp/weston.log" 2>/dev/null
    exit 1
}

mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"

# start_weston SOCKET ARGS...: a Weston of the test's own on that socket.
start_weston() {
    local socket="$1"
    shift
    weston --socket="$socket" --idle-time=0 --log="$tmp/weston.log" "$@" >/dev/null 2>&1 &
    weston=$!
    for _ in $(seq 100); do
        [[ -S "$tmp/run/$socket" ]] && return 0
        kill -0 "$weston" 2>/dev/null || break
        sleep 0.05
    done
    fail "weston $* did not start"
}
stop_weston() {
    [[ -n "$weston" ]] || return 0
    kill "$weston" 2>/dev/null
    wait "$weston" 2>/dev/null
    weston=""
}

# A socket that takes every connection and never answers.
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$tmp/run/wl-silent" &
silent=$!

# fireworks on WAYLAND_DISPLAY=SOCKET with the options given, no X display
# and no terminal; its status in $status, its standard error in $tmp/err.
run_fireworks() {
    local socket="$1"
    shift
    env -u DISPLAY WAYLAND_DISPLAY="$socket" timeout 20 "$bin/fireworks" "$@" \
        --input="t1000 key Esc" >/dev/null 2>"$tmp/err" </dev/null
    status=$?
}

start_weston wl-headless --backend=headless-backend.so --width=1024 --height=768
for _ in $(seq 100); do [[ -S "$tmp/run/wl-silent" ]] && break; sleep 0.05; done
# the compositor | what the one line says
unusable=(
    "wl-headless|the Wayland compositor wl-headless has no seat"
    "wl-none|cannot reach the Wayland compositor wl-none"
    "wl-silent|the Wayland compositor wl-silent does not answer"
)
for row in "${unusable[@]}"; do
    IFS='|' read -r socket said <<<"$row"
    for how in --window ""; do
        run_fireworks "$socket" $how
        [[ $status -eq 3 ]] || fail "$socket ${how:-(the window chosen)}: status $status, not 3"
        [[ $(wc -l <"$tmp/err") -eq 1 ]] || fail "$socket ${how:-(chosen)}: not one line"
        grep -q "^fireworks: no display to open a window on ($said" "$tmp/err" ||
            fail "$socket ${how:-(chosen)}: \"$said\" not said"
    done
    echo "$socket: status 3, \"$(cat "$tmp/err")\""
done
stop_weston

host_start_xvfb 1700x1300x24
# Weston's output | the window fireworks opens on it
outputs=(
    "1024x768|960x720"
    "800x600|640x480"
    "1600x1200|1280x960"
)
for row in "${outputs[@]}"; do
    IFS='|' read -r output want <<<"$row"
    start_weston wl-x --backend=x11-backend.so --width="${output%x*}" --height="${output#*x}"
    run_fireworks wl-x --window --verbose
    [[ $status -eq 0 ]] || fail "on a $output output: status $status"
    grep -q "in a $want window" "$tmp/err" ||
        fail "on a $output output: not a $want window: $(grep picture "$tmp/err")"
    echo "a $output output: a $want window"
    stop_weston
done
echo "PASS"
