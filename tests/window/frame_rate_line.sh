#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The frame-rate line (-fps) in the window under Xvfb: white text at the
# bottom left drawn over the picture the window shows, the rest of the
# window the frame scaled evenly; the frame itself (a --snap of the same
# run) and a recording are byte for byte what a headless run without -fps
# takes; F2 hides the line and shows it again.
#
# As in window_picture.sh, crosswarp is slowed down (--speed) so that one
# frame stays on show for 0.7 s, and the snapshot falls just before the
# retrace that presents it.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool import convert compare
host_need_built crosswarp

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
host_start_xvfb 1280x1024x24

moment=t71.4285
# The line's corner of the 960 x 720 picture: frame columns 0..99 and rows
# 170..199, scaled by 3 and 3.6.
corner="300x108+0+612"

# Pure white pixels in the area of a picture.
white_in() {
    convert "$1" -crop "$2" +repage -fill black +opaque white -fill white -opaque white \
        -format '%[fx:mean*w*h]' info:
}

"$bin/crosswarp" --headless --out="$tmp/headless" --snap="$moment" --input="t100 key Esc" \
    >/dev/null 2>&1 || fail "the headless run failed"

# The line over a frame on show.
SDL_AUDIODRIVER=dummy "$bin/crosswarp" -fps --speed=0.02 --scale=3 --snap="$moment" \
    --out="$tmp" >"$tmp/out" 2>"$tmp/err" </dev/null &
prog=$!
wid="$(host_await_window 'mode13 - crosswarp')"
[[ -n "$wid" ]] || fail "no window appeared"
xdotool windowmove "$wid" 0 0
host_await_file "$tmp/snap-$moment.png" "$prog"
sleep 0.1
import -window root -crop 960x720+0+0 +repage "$tmp/shot.png" || fail "no screenshot"
[[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/shot.png" "$MODE13_KEEP_SHOT-fps.png"
cmp -s "$tmp/snap-$moment.vga" "$tmp/headless/snap-$moment.vga" ||
    fail "the frame with -fps is not the frame without it"

convert "$tmp/snap-$moment.png" -scale '960x720!' "$tmp/want.png"
drawn="$(white_in "$tmp/shot.png" "$corner")" there="$(white_in "$tmp/want.png" "$corner")"
echo "white pixels in the corner: $drawn on show, $there in the frame"
awk "BEGIN { exit !($drawn - $there > 300) }" || fail "no line at the bottom left"
# Everywhere else the window shows the frame scaled evenly.
for f in want shot; do
    convert "$tmp/$f.png" -fill black -draw "rectangle 0,612 299,719" "$tmp/$f-rest.png"
done
diff="$(compare -metric AE -fuzz 3% "$tmp/want-rest.png" "$tmp/shot-rest.png" null: 2>&1)"
echo "outside the corner: $diff pixels differ from the frame"
awk "BEGIN { exit !($diff <= 960 * 720 / 2000) }" || fail "the line is not all that is drawn over"
kill "$prog"
wait "$prog" 2>/dev/null
prog=""

# A recording of a run with the line is that of a run without it.
SDL_AUDIODRIVER=dummy "$bin/crosswarp" -fps --max-time=1500 --record=live.gif --out="$tmp" \
    >/dev/null 2>"$tmp/err" </dev/null
status=$?
[[ $status -eq 124 ]] || fail "the recorded run ended with status $status"
"$bin/crosswarp" --headless --max-time=1500 --record=headless.gif --out="$tmp" >/dev/null 2>&1
cmp -s "$tmp/live.gif" "$tmp/headless.gif" || fail "the recording with -fps is not the one without it"
echo "the recording with -fps is the one without it, byte for byte"

# F2 hides the line and shows it again.
SDL_AUDIODRIVER=dummy "$bin/crosswarp" -fps --scale=3 --out="$tmp" >"$tmp/out" 2>"$tmp/err" \
    </dev/null &
prog=$!
wid="$(host_await_window 'mode13 - crosswarp')"
[[ -n "$wid" ]] || fail "F2: no window appeared"
xdotool windowmove "$wid" 0 0
sleep 1.5
counts=()
for step in 1 2 3; do
    ((step > 1)) && { xdotool key --window "$wid" F2; sleep 0.5; }
    import -window root -crop 960x720+0+0 +repage "$tmp/f2-$step.png" || fail "no screenshot"
    counts+=("$(white_in "$tmp/f2-$step.png" "$corner")")
done
echo "white pixels in the corner: ${counts[*]} (line on, F2, F2)"
awk "BEGIN { exit !(${counts[0]} > 300 && ${counts[1]} < 100 && ${counts[2]} > 300) }" ||
    fail "F2 did not hide the line and show it again"
xdotool key --window "$wid" Escape
host_await_exit prog
[[ $status -eq 0 ]] || fail "F2: exit status $status after Esc"
echo PASS
