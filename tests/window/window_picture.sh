#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picture in the window under Xvfb, checked against the frame itself: a
# --snap of the same run gives the frame, and a screenshot taken while that
# very frame is on show must be the frame scaled with every source row (and
# column) covering the same height, the edges where rows meet blended by
# their shares: ImageMagick's -scale computes exactly that, independently.
# Nearest-pixel rows of 3 and 4 pixels would differ in a fifth of the rows.
#
# The run is slowed down (--speed) so that one frame stays on show for 0.7
# s; the snapshots fall just before a retrace, so the frame they
# write is the one that retrace presents.
#
# Cases: the default window (960 x 720), the same window resized to
# 1280 x 1024 (re-fitted by the next frame), --fit=integer and --fit=stretch,
# the renderer path (--present=renderer),
# a host window (--window-id) at 800 x 600 and resized by its owner to
# 640 x 400 (by the next frame too); F12 three times in a second leaves three screenshots.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool import convert compare cc
host_need_built crosswarp

host_begin
prog="" helper=""
host_end_on_exit prog helper
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

cc -o "$tmp/x_helper" "$(dirname "${BASH_SOURCE[0]}")/x_helper.c" -lX11 2>"$tmp/cc.log" ||
    { echo "SKIP: cannot build the X helper: $(head -1 "$tmp/cc.log")"; exit 77; }
host_start_xvfb 1600x1200x24

speed=0.02
# Just before the 5th and the 6th retrace (70 a second: 14.2857 ms apart),
# so that a resize between them must show at the next frame.
moments=(t71.4285 t85.7142)

# start ARGS...: crosswarp slowed down with the two snapshots.
start() {
    rm -f "$tmp"/snap-* "$tmp"/crosswarp-*.png
    SDL_AUDIODRIVER=dummy "$bin/crosswarp" --speed=$speed --snap="${moments[0]},${moments[1]}" \
        --out="$tmp" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null &
    prog=$!
}

window_id() {
    wid="$(host_await_window 'mode13 - crosswarp')"
    [[ -n "$wid" ]] || fail "no window appeared"
}

# shoot NAME MOMENT [X0 Y0 WW WH]: once snapshot MOMENT exists, a
# screenshot of the screen area WW x WH at X0,Y0 (default: the window).
shoot() {
    local name="$1" moment="$2"
    local ax="${3:-$wx}" ay="${4:-$wy}" aw="${5:-$ww}" ah="${6:-$wh}"
    for _ in $(seq 400); do
        [[ -s "$tmp/snap-$moment.png" ]] && break
        kill -0 "$prog" 2>/dev/null || fail "$name: crosswarp ended"
        sleep 0.025
    done
    [[ -s "$tmp/snap-$moment.png" ]] || fail "$name: no snapshot $moment"
    sleep 0.1
    import -window root -crop "${aw}x${ah}+${ax}+${ay}" +repage "$tmp/shot-$name.png" ||
        fail "$name: no screenshot"
}

# verify NAME MOMENT X Y W H: the picture at X,Y (W x H) in screenshot NAME
# is snapshot MOMENT scaled evenly, and the rest of the shot is black.
verify() {
    local name="$1" moment="$2" x="$3" y="$4" w="$5" h="$6"
    convert "$tmp/snap-$moment.png" -scale "${w}x${h}!" "$tmp/want-$name.png"
    convert "$tmp/shot-$name.png" -crop "${w}x${h}+${x}+${y}" +repage "$tmp/got-$name.png"
    [[ "$(identify -format "%wx%h" "$tmp/got-$name.png")" == "${w}x${h}" ]] ||
        fail "$name: the screenshot does not hold the whole picture"
    local lit diff
    lit="$(convert "$tmp/want-$name.png" -colorspace gray -threshold 5% -format '%[fx:mean*w*h]' info:)"
    awk "BEGIN { exit !($lit > 1000) }" || fail "$name: too little in the frame to compare ($lit)"
    diff="$(compare -metric AE -fuzz 3% "$tmp/want-$name.png" "$tmp/got-$name.png" "$tmp/diff-$name.png" 2>&1)"
    [[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/diff-$name.png" "$MODE13_KEEP_SHOT-$name-diff.png"
    echo "$name: picture ${w}x${h} at $x,$y; $diff of $((w * h)) pixels differ from the frame scaled evenly"
    [[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/shot-$name.png" "$MODE13_KEEP_SHOT-$name.png"
    if [[ -n "${rmse_limit:-}" ]]; then
        # The GPU's blend of whole steps is not area weighting to the last
        # bit, but near it: nearest-pixel rows are five times as far off.
        local rmse
        rmse="$(compare -metric RMSE "$tmp/want-$name.png" "$tmp/got-$name.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')"
        echo "$name: root mean square difference $rmse (at most $rmse_limit)"
        awk "BEGIN { exit !($rmse <= $rmse_limit) }" || fail "$name: the picture is not the frame scaled evenly"
    else
        awk "BEGIN { exit !($diff <= $((w * h / 2000))) }" || fail "$name: the picture is not the frame scaled evenly"
    fi
    # Outside the picture: black bars.
    local outside
    outside="$(convert "$tmp/shot-$name.png" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" \
        -colorspace gray -threshold 1% -format '%[fx:mean*w*h]' info:)"
    awk "BEGIN { exit !($outside == 0) }" || fail "$name: $outside lit pixels outside the picture"
}

# check NAME MOMENT X Y W H [X0 Y0 WW WH]: shoot, then verify.
check() {
    shoot "$1" "$2" "${@:7}"
    verify "$@"
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
}

await_end() {
    for _ in $(seq 200); do kill -0 "$prog" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$prog" 2>/dev/null && fail "$1: crosswarp did not end"
    wait "$prog"
    status=$?
    prog=""
}

# The default window, then resized; F12 three times; Esc.
start --verbose --scale=3
window_id
geometry
[[ "${ww}x${wh}" == 960x720 ]] || fail "the window is ${ww}x${wh}, not 960x720"
shoot default "${moments[0]}"
# Moved to the corner first so that all of it is on the screen.
xdotool windowmove "$wid" 0 0
xdotool windowsize "$wid" 1280 1024
verify default "${moments[0]}" 0 0 960 720
geometry
[[ "${ww}x${wh}" == 1280x1024 ]] || fail "resized: the window is ${ww}x${wh}"
check resized "${moments[1]}" 0 32 1280 960
grep -q "present: window surface" "$tmp/err" || fail "no surface present path under Xvfb: $(cat "$tmp/err")"
xdotool key --window "$wid" F12 F12 F12
for _ in $(seq 100); do
    (($(ls "$tmp"/crosswarp-*.png 2>/dev/null | wc -l) >= 3)) && break
    sleep 0.05
done
shots="$(ls "$tmp"/crosswarp-*.png 2>/dev/null | xargs -n1 basename 2>/dev/null)"
[[ "$(grep -cE '^crosswarp-[0-9]{8}-[0-9]{6}-[0-9]+\.png$' <<<"$shots")" -eq 3 ]] ||
    fail "F12 three times: want three crosswarp-YYYYMMDD-HHMMSS-N.png, got: $shots"
echo "F12: $(echo $shots)"
xdotool key --window "$wid" Escape
await_end default

# The other modes, in the default window.
while read -r mode x y w h; do
    start --fit="$mode" --scale=3
    window_id
    geometry
    check "$mode" "${moments[0]}" "$x" "$y" "$w" "$h"
    kill "$prog"
    wait "$prog" 2>/dev/null
    prog=""
done <<'MODES'
integer 0 60 960 600
stretch 0 0 960 720
MODES

# The renderer path (a software GL under Xvfb, asked for): whole steps in a
# texture, blended to the window's size.
start --present=renderer --scale=3 --verbose
window_id
geometry
rmse_limit=0.004 check renderer "${moments[0]}" 0 0 960 720
grep -q "present: renderer" "$tmp/err" || fail "renderer: not on the renderer: $(cat "$tmp/err")"
kill "$prog"
wait "$prog" 2>/dev/null
prog=""

# A host window, resized by its owner while the picture is in it.
coproc helper_io { exec "$tmp/x_helper" host 800 600; }
helper=$helper_io_PID
read -r -t 10 host <&"${helper_io[0]}" || fail "no host window"
start --window-id="$host"
shoot host "${moments[0]}" 0 0 800 600
echo "size 640 400" >&"${helper_io[1]}"
read -r -t 10 _ <&"${helper_io[0]}"
verify host "${moments[0]}" 0 0 800 600
check host-resized "${moments[1]}" 53 0 533 400 0 0 640 400
kill "$prog"
wait "$prog" 2>/dev/null
prog=""
echo PASS
