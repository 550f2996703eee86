#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fireworks in a real window under Xvfb: the window opens at 4:3, shows
# sparks, takes keys from the X server and ends with the farewell line.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool import convert

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 1280x1024x24

# Starts fireworks in its window with the arguments; $wid is the window, once
# it is there.
start_fireworks() {
    SDL_AUDIODRIVER=dummy "$bin/fireworks" "$@" --out="$tmp" >"$tmp/out" 2>"$tmp/err" </dev/null &
    prog=$!
    wid="$(host_await_window 'mode13 - fireworks')"
}

# Waits (up to 10 s) for fireworks to end; $status is its exit status, empty
# when it is still running.
await_end() {
    status=""
    for _ in $(seq 100); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$prog" 2>/dev/null && return 1
    wait "$prog"
    status=$?
    prog=""
}

start_fireworks 5 90
[[ -n "$wid" ]] || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window ${WIDTH}x${HEIGHT}"
(( WIDTH * 3 == HEIGHT * 4 )) || fail "the window is not 4:3: ${WIDTH}x${HEIGHT}"

sleep 2.5
import -window root "$tmp/shot.png" || fail "no screenshot"
lit="$(convert "$tmp/shot.png" -colorspace gray -threshold 10% -format '%[fx:mean*w*h]' info:)"
echo "lit pixels on screen: $lit"
awk "BEGIN { exit !($lit > 50) }" || fail "no sparks to be seen"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --delay 50 Up Up Down space
sleep 0.5
xdotool key Escape
await_end || fail "fireworks did not end on Esc"
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "Thanks for using the program!" "$tmp/out" || fail "no farewell line: $(cat "$tmp/out")"
[[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/shot.png" "$MODE13_KEEP_SHOT"

# Closing the window (the window manager's close request, sent here by a
# small X client) acts as Esc: the pass ends and the farewell follows.
cat >"$tmp/close.c" <<'CLOSE'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d || argc < 2) return 1;
    Window w = strtoul(argv[1], NULL, 0);
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
CLOSE
if ! cc -o "$tmp/close" "$tmp/close.c" -lX11 2>/dev/null; then
    echo "note: no C compiler with Xlib, closing the window is left out"
    echo "PASS"
    exit 0
fi
start_fireworks 2 30
[[ -n "$wid" ]] || fail "close: no window appeared"
sleep 0.5
"$tmp/close" "$wid" || fail "close: cannot send the close request"
await_end || fail "closing the window did not end fireworks"
[[ $status -eq 0 ]] || fail "close: exit status $status"
[[ "$(cat "$tmp/out")" == $'Fireworks: 2 / Particles: 30\nThanks for using the program!' ]] ||
    fail "close: the text afterwards: $(cat "$tmp/out")"
echo "PASS"
