#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# No library noise on the terminal: worms clicks the speaker in its window,
# and ALSA, asked for a sound card that is not there, would write its lookup
# errors (eight lines) on standard error. Nothing may appear there, and the
# run ends as usual on Esc.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool
host_need_built worms
/sbin/ldconfig -p 2>/dev/null | grep -q "libasound.so.2 " ||
    { echo "SKIP: no ALSA library"; exit 77; }

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
host_start_xvfb 1024x768x24

SDL_AUDIODRIVER=alsa ALSA_CARD=no_such_card "$bin/worms" >"$tmp/out" 2>"$tmp/err" </dev/null &
prog=$!
wid="$(host_await_window 'mode13 - worms')"
[[ -n "$wid" ]] || fail "no window"
sleep 2
xdotool key --window "$wid" Escape
for _ in $(seq 100); do kill -0 "$prog" 2>/dev/null || break; sleep 0.05; done
kill -0 "$prog" 2>/dev/null && fail "worms did not end on Esc"
wait "$prog"
status=$?
prog=""
[[ $status -eq 0 ]] || fail "status $status"
[[ ! -s "$tmp/err" ]] || fail "standard error is not empty: $(head -3 "$tmp/err")"
echo "worms with no sound card: nothing on standard error"
echo PASS
