#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keys in the window under Xvfb, as the X server sends them: a typed digit
# reaches the program (voidglide's 3 turns the grey stars yellow), a digit
# with Alt or Ctrl held types nothing (Alt+3 is an extended key, Ctrl+1 no
# key of the PC's), and F11 and Alt+Enter take the
# window to full screen (the picture laid out for the whole screen).
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool import convert
host_need_built voidglide

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 1280x1024x24

# Starts voidglide in a 640 x 480 window; $wid is the window, focused.
start() {
    SDL_AUDIODRIVER=dummy "$bin/voidglide" --scale=2 --verbose --out="$tmp" >"$tmp/out" \
        2>"$tmp/err" </dev/null &
    prog=$!
    wid="$(host_await_window 'mode13 - voidglide')"
    [[ -n "$wid" ]] || fail "no window appeared"
    sleep 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

# Esc ends it with status 0.
stop() {
    xdotool key Escape
    wait_for ended bash -c "kill -0 $prog 2>/dev/null || echo ended" ||
        fail "voidglide did not end on Esc"
    wait "$prog" || fail "exit status $?"
    prog=""
}

# Pixels of the window in colour (one channel well apart from another):
# none while the stars are grey.
coloured() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    import -window root "$tmp/$1.png" || fail "no screenshot"
    convert "$tmp/$1.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
        -fx 'max(r, max(g, b)) - min(r, min(g, b)) > 0.15' -format '%[fx:mean*w*h]' info:
}

# KEY takes the window to full screen: the picture is laid out anew for the
# whole screen, as --verbose says.
to_full_screen() {
    local said="grep -q 'in a 1280x1024 window' '$tmp/err'"
    bash -c "$said" && fail "$1: full screen before the key"
    xdotool key "$1"
    wait_for yes bash -c "$said && echo yes" || fail "$1: the picture is not laid out for the screen"
    echo "$1: full screen"
}

start
xdotool key --delay 100 alt+3 ctrl+1
sleep 0.5
chorded="$(coloured chorded)"
xdotool key 3
sleep 0.5
typed="$(coloured typed)"
echo "pixels in colour: after Alt+3 and Ctrl+1 $chorded, after 3 $typed"
awk "BEGIN { exit !($chorded == 0) }" || fail "Alt+3 or Ctrl+1 typed a digit"
awk "BEGIN { exit !($typed > 20) }" || fail "the typed 3 did not reach the program"
to_full_screen F11
stop

start
to_full_screen alt+Return
stop
echo PASS
