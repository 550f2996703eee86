#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# glowbugs and cinders with a capture device that cannot be opened, in the
# window under Xvfb: a notice over the picture says there is no sound
# input (the box the keys are shown in, at the top), and is gone five
# seconds later; the frame itself (a --snap of the same run) is byte for
# byte what a headless run takes; standard error still says why.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool import convert
host_need_built glowbugs cinders

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
host_start_xvfb 1280x1024x24

# Pixels of the box's dark blue (DAC 0, 0, 24 widened to 8 bits) in the
# top quarter of the 960 x 720 picture, and white ones there.
box_pixels() {
    convert "$1" -crop 960x180+0+0 +repage -fill black +opaque 'rgb(0,0,97)' -fill white \
        -opaque 'rgb(0,0,97)' -format '%[fx:mean*w*h]' info:
}
white_pixels() {
    convert "$1" -crop 960x180+0+0 +repage -fill black +opaque white -fill white -opaque white \
        -format '%[fx:mean*w*h]' info:
}

for program in glowbugs cinders; do
    args=(--audio-in=no-such-device --clock=5 --snap=t1000)
    "$bin/$program" --headless --out="$tmp/headless-$program" "${args[@]}" \
        --input="t1100 key Esc" >/dev/null 2>&1 || fail "$program: the headless run failed"
    SDL_AUDIODRIVER=dummy "$bin/$program" --scale=3 --out="$tmp/$program" "${args[@]}" \
        >"$tmp/out" 2>"$tmp/err" </dev/null &
    prog=$!
    wid="$(host_await_window "mode13 - $program")"
    [[ -n "$wid" ]] || fail "$program: no window appeared"
    xdotool windowmove "$wid" 0 0
    host_await_file "$tmp/$program/snap-t1000.png" "$prog"
    import -window root -crop 960x720+0+0 +repage "$tmp/shown.png" || fail "no screenshot"
    cmp -s "$tmp/$program/snap-t1000.vga" "$tmp/headless-$program/snap-t1000.vga" ||
        fail "$program: the frame under the notice is not the headless run's"
    # Five seconds after it came, and some.
    sleep 6
    import -window root -crop 960x720+0+0 +repage "$tmp/later.png" || fail "no screenshot"
    [[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/shown.png" "$MODE13_KEEP_SHOT-$program.png"
    b1="$(box_pixels "$tmp/shown.png")" w1="$(white_pixels "$tmp/shown.png")"
    b2="$(box_pixels "$tmp/later.png")"
    echo "$program: notice box $b1 pixels with $w1 white ones, then $b2"
    awk "BEGIN { exit !($b1 > 40000 && $w1 > 2000 && $b2 == 0) }" ||
        fail "$program: the notice was not shown, or did not go"
    xdotool key --window "$wid" Escape
    host_await_exit prog
    [[ $status -eq 0 ]] || fail "$program: exit status $status after Esc"
    grep -q 'no capture device "no-such-device"' "$tmp/err" ||
        fail "$program: standard error does not say why: $(cat "$tmp/err")"
done
echo PASS
