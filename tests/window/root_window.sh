#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screen saver's -root under Xvfb with no screen saver's window: the
# sparks go on the screen's root window, all of it, and no window of the
# program's own opens; SIGTERM ends it as the screen saver ends a hack, and
# the root window shows its own background again. -window asks for a
# window of its own, whatever came before it (--term).
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool xwininfo import convert
host_need_built fireworks

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
host_start_xvfb 1024x768x24

# Lit pixels of the whole screen.
lit() {
    import -window root "$tmp/shot.png" || fail "no screenshot"
    all="$(convert "$tmp/shot.png" -colorspace gray -threshold 10% -format '%[fx:mean*w*h]' info:)"
}

unset XSCREENSAVER_WINDOW
SDL_AUDIODRIVER=dummy "$bin/fireworks" 5 90 -root >"$tmp/out" 2>"$tmp/err" </dev/null &
prog=$!
ok=""
for _ in $(seq 100); do
    sleep 0.1
    kill -0 "$prog" 2>/dev/null || fail "fireworks ended: $(cat "$tmp/err")"
    lit
    awk "BEGIN { exit !($all > 200) }" && { ok=yes; break; }
done
[[ -n "$ok" ]] || fail "no sparks on the root window ($all lit pixels)"
echo "-root: $all lit pixels on the screen"
children="$(xwininfo -root -children | awk '/child(ren)?[:.]/ {print $1}')"
[[ "$children" == 0 ]] || fail "-root: a window opened ($children children of the root)"
kill -TERM "$prog"
host_await_exit prog
[[ $status -eq 143 ]] || fail "-root: exit status $status after SIGTERM"
grep -q "Fireworks: 5 / Particles: 90" "$tmp/out" || fail "-root: not its arguments: $(cat "$tmp/out")"
lit
echo "-root after SIGTERM: $all lit pixels"
awk "BEGIN { exit !($all == 0) }" || fail "the root window still shows the last frame"

SDL_AUDIODRIVER=dummy "$bin/fireworks" --term -window >"$tmp/out" 2>"$tmp/err" </dev/null &
prog=$!
wid="$(host_await_window 'mode13 - fireworks')"
[[ -n "$wid" ]] || fail "-window: no window of its own"
xdotool key --window "$wid" Escape
host_await_exit prog
[[ $status -eq 0 ]] || fail "-window: exit status $status after Esc"
echo PASS
