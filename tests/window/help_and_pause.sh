#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The machine's own keys in the window under Xvfb: F1 shows the program's
# keys over the picture until the next key, and Pause stands the picture
# still until the next key; neither key reaches the program.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool import convert

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 1280x1024x24

SDL_AUDIODRIVER=dummy "$bin/voidglide" --out="$tmp" >"$tmp/out" 2>"$tmp/err" </dev/null &
prog=$!
wid="$(host_await_window 'mode13 - voidglide')"
[[ -n "$wid" ]] || fail "no window appeared"
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true

shot() { import -window root "$tmp/$1.png" || fail "no screenshot"; }
# Pixels of the help box's dark blue (DAC 0, 0, 24 widened to 8 bits).
box_pixels() {
    convert "$tmp/$1.png" -fill black +opaque 'rgb(0,0,97)' -fill white -opaque 'rgb(0,0,97)' \
        -format '%[fx:mean*w*h]' info:
}

shot before
xdotool key F1
sleep 0.5
shot help
xdotool key a
sleep 0.5
shot after
b="$(box_pixels before)" h="$(box_pixels help)" a="$(box_pixels after)"
echo "help box pixels: before $b, on F1 $h, after a key $a"
awk "BEGIN { exit !($b < 100 && $h > 100000 && $a < 100) }" || fail "F1 did not show the keys, or they stayed"

xdotool key Pause
sleep 0.3
shot paused1
sleep 0.6
shot paused2
cmp -s "$tmp/paused1.png" "$tmp/paused2.png" || fail "the picture moved while paused"
xdotool key b
sleep 0.6
shot running
cmp -s "$tmp/paused2.png" "$tmp/running.png" && fail "the picture stayed still after the pause"

xdotool key Escape
for _ in $(seq 100); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
kill -0 "$prog" 2>/dev/null && fail "voidglide did not end on Esc"
wait "$prog"
status=$?
prog=""
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "Thanks for using" "$tmp/out" || fail "no farewell box: $(cat "$tmp/out")"
echo "PASS"
