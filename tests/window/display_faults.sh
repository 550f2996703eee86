#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# When the X side fails under a program: the connection broken (a client
# kills ours, the server ends), a window destroyed by another client, a
# --window-id naming no window, a DISPLAY naming no server. Each case says
# what the user must see: the exit status, standard error whole, and what
# is on standard output.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool cc timeout
host_need_built worms fireworks glowbugs snow

host_begin
prog="" helper=""
host_end_on_exit prog helper
fail() { echo "FAIL: $*"; exit 1; }

cc -o "$tmp/x_helper" "$(dirname "${BASH_SOURCE[0]}")/x_helper.c" -lX11 2>"$tmp/cc.log" ||
    { echo "SKIP: cannot build the X helper: $(head -1 "$tmp/cc.log")"; exit 77; }
host_start_xvfb 1024x768x24

# start PROGRAM ARGS...: the program in a window of its own (or the one
# its arguments give), standard output and error kept, no terminal.
start() {
    local p="$1"
    shift
    SDL_AUDIODRIVER=dummy "$bin/$p" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null &
    prog=$!
    name="$p"
}

own_window() {
    wid=""
    for _ in $(seq 100); do
        wid="$(xdotool search --name "mode13 - $name" 2>/dev/null | head -1)"
        [[ -n "$wid" ]] && return 0
        kill -0 "$prog" 2>/dev/null || break
        sleep 0.05
    done
    fail "$name: no window appeared: $(cat "$tmp/err")"
}

# await_end LIMIT: the program has ended within LIMIT seconds; $status.
await_end() {
    local t0=$SECONDS
    for _ in $(seq $((${1} * 20))); do kill -0 "$prog" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$prog" 2>/dev/null; then
        kill -9 "$prog"
        fail "$case: $name still running ${1} s later (hung or spinning)"
    fi
    wait "$prog"
    status=$?
    prog=""
}

# expect STATUS ERR: the exit status and standard error as a whole.
expect() {
    [[ $status -eq $1 ]] || fail "$case: $name ended with status $status, not $1; stderr: $(cat "$tmp/err")"
    [[ "$(cat "$tmp/err")" == "$2" ]] || fail "$case: $name said \"$(cat "$tmp/err")\", not \"$2\""
}

# The connection goes away: a client kills ours (xdotool windowkill), or
# the server ends. One line, status 3, at once; never a crash or a spin.
while read -r case p; do
    start "$p"
    own_window
    sleep 0.5
    if [[ $case == windowkill ]]; then
        xdotool windowkill "$wid"
    else
        kill "$host_xvfb"
        wait "$host_xvfb" 2>/dev/null
        host_xvfb=""
    fi
    await_end 1
    expect 3 "$p: the display went away"
    echo "$case: $p: status 3, \"$(cat "$tmp/err")\""
    [[ -n "$host_xvfb" ]] || host_start_xvfb 1024x768x24
done <<'CASES'
windowkill worms
server-ends fireworks
windowkill glowbugs
server-ends snow
server-ends worms
windowkill fireworks
CASES

farewell=$'Fireworks: 2 / Particles: 30\nThanks for using the program!'

# Our own window destroyed by another client: as if it had been closed.
case=destroyed
start fireworks 2 30
own_window
sleep 0.5
"$tmp/x_helper" destroy "$wid" || fail "$case: cannot destroy the window"
await_end 2
expect 0 ""
[[ "$(cat "$tmp/out")" == "$farewell" ]] || fail "$case: the text afterwards: $(cat "$tmp/out")"
echo "$case: status 0, the closing text"

# A host window (a screen saver's) destroyed under the program: the same.
case=host-destroyed
coproc helper_io { exec "$tmp/x_helper" host 640 480; }
helper=$helper_io_PID
read -r -t 10 host <&"${helper_io[0]}" || fail "no host window"
start fireworks 2 30 --window-id="$host"
sleep 1
kill -0 "$prog" 2>/dev/null || fail "$case: fireworks ended early: $(cat "$tmp/err")"
echo destroy >&"${helper_io[1]}"
read -r -t 10 _ <&"${helper_io[0]}"
await_end 2
expect 0 ""
[[ "$(cat "$tmp/out")" == "$farewell" ]] || fail "$case: the text afterwards: $(cat "$tmp/out")"
echo "$case: status 0, the closing text"
echo quit >&"${helper_io[1]}"

# Before anything runs: a window that is not there is a bad option (the
# environment's id too); a DISPLAY with no server behind it is no display.
nowhere=":$((${DISPLAY#:} + 1))"
[[ -e "/tmp/.X11-unix/X${nowhere#:}" ]] && nowhere=":$((${DISPLAY#:} + 2))"
while IFS='|' read -r case env args want_status want_err; do
    (
        [[ -n "$env" ]] && export "${env?}"
        # shellcheck disable=SC2086
        exec timeout 5 "$bin/fireworks" 2 30 $args >"$tmp/out" 2>"$tmp/err" </dev/null
    )
    status=$?
    name=fireworks
    want_err="${want_err//@DISPLAY@/$DISPLAY}"
    want_err="${want_err//@NOWHERE@/$nowhere}"
    expect "$want_status" "$want_err"
    if [[ $case == no-* ]]; then
        [[ ! -s "$tmp/out" ]] || fail "$case: the program ran: $(cat "$tmp/out")"
    fi
    echo "$case: status $status, \"$(cat "$tmp/err")\""
done <<CASES
no-window||--window-id=0x1234567|2|fireworks: option --window-id: there is no window 0x1234567 on display @DISPLAY@
no-window-env|XSCREENSAVER_WINDOW=0x1234567||2|fireworks: XSCREENSAVER_WINDOW=0x1234567: there is no window 0x1234567 on display @DISPLAY@
unreachable|DISPLAY=$nowhere||3|fireworks: no display to open a window on (cannot reach the X server @NOWHERE@) and standard output is not a terminal; run with --headless to render without one
CASES

# The same unreachable DISPLAY from a terminal: the picture goes to the
# terminal, as with no display at all, and Esc ends the run.
if command -v tmux >/dev/null; then
    case=unreachable-in-terminal
    host_start_tmux faults
    host_shell_pane term 100 30
    t send-keys -t term "SDL_AUDIODRIVER=dummy DISPLAY=$nowhere $bin/fireworks 2 30 2>$tmp/term.err; echo \$? >$tmp/term.status" Enter
    wait_for 1 t display -p -t term '#{alternate_on}' || fail "$case: no picture in the terminal"
    sleep 0.5
    t send-keys -t term Escape
    wait_for yes bash -c "[[ -s $tmp/term.status ]] && echo yes" || fail "$case: fireworks did not end"
    [[ "$(cat "$tmp/term.status")" == 0 ]] || fail "$case: status $(cat "$tmp/term.status")"
    [[ ! -s "$tmp/term.err" ]] || fail "$case: it said: $(cat "$tmp/term.err")"
    echo "$case: the picture in the terminal, status 0, nothing on standard error"
else
    echo "note: no tmux, the unreachable DISPLAY from a terminal is left out"
fi
echo PASS
