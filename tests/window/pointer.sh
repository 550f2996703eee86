#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The pointer over the picture: shown while the mouse moves, hidden after
# 2 s at rest, hidden at once in full screen and back when the mouse moves.
# What the X server shows as the pointer is read with XFixes.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool cc
host_need_built fireworks

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

# Prints "shown" or "hidden": whether the pointer's image has any pixel
# that is not transparent.
cat >"$tmp/pointer.c" <<'C'
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
int main(void) {
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) return 1;
    int lit = 0;
    for (int i = 0; i < c->width * c->height; ++i) lit |= (c->pixels[i] >> 24) != 0;
    puts(lit ? "shown" : "hidden");
    return 0;
}
C
cc -o "$tmp/pointer" "$tmp/pointer.c" -lXfixes -lX11 2>"$tmp/cc.log" ||
    { echo "SKIP: cannot build the XFixes reader: $(head -1 "$tmp/cc.log")"; exit 77; }
host_start_xvfb 1280x1024x24
wait_tries=100

# $1: machine options. Waits for the window, puts the pointer in it.
start() {
    SDL_AUDIODRIVER=dummy "$bin/fireworks" 5 90 $1 >/dev/null 2>"$tmp/err" </dev/null &
    prog=$!
    wid="$(host_await_window 'mode13 - fireworks')"
    [[ -n "$wid" ]] || fail "no window"
    sleep 0.3
}
stop() {
    kill "$prog"
    wait "$prog" 2>/dev/null
    prog=""
}
# A small move over the window: motion the program sees.
wiggle() {
    xdotool mousemove --window "$wid" 300 300
    sleep 0.1
    xdotool mousemove --window "$wid" 310 305
}

start ""
wiggle
wait_for shown "$tmp/pointer" || fail "window: the pointer is not shown while the mouse moves"
sleep 1
[[ "$("$tmp/pointer")" == shown ]] || fail "window: hidden after 1 s already"
wait_for hidden "$tmp/pointer" || fail "window: the pointer still shows 3 s after the mouse stopped"
wiggle
wait_for shown "$tmp/pointer" || fail "window: the pointer did not come back on motion"
echo "window: shown while moving, hidden after 2 s at rest, back on motion"
stop

start --fullscreen
xdotool mousemove 640 500
wait_tries=10 wait_for hidden "$tmp/pointer" || fail "full screen: the pointer shows"
sleep 0.5
wiggle
wait_for shown "$tmp/pointer" || fail "full screen: the pointer did not come back on motion"
echo "full screen: hidden at once, back on motion"
stop
echo PASS
