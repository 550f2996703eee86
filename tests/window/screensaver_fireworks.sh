#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fireworks as a screen saver's hack under Xvfb: given a window another
# program made (--window-id, -window-id ID as the settings dialog's preview
# gives it, or XSCREENSAVER_WINDOW as the screen saver sets it, also with
# -root), it draws its sparks into that window and opens none of its own.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xlogo xdotool xwininfo import convert

host_begin
host="" prog=""
host_end_on_exit prog host
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 1024x768x24

# The host window: xlogo's drawing area, 800 x 600 at (100, 80), magenta.
xlogo -geometry 800x600+100+80 -bg magenta -fg magenta 2>/dev/null &
host=$!
top="$(host_await_window xlogo)"
[[ -n "$top" ]] || fail "xlogo did not appear"
area="$(xwininfo -children -id "$top" | awk '/^ +0x[0-9a-f]+ /{print $1; exit}')"
[[ -n "$area" ]] || area="$top"

# Lit pixels (neither black nor the host's magenta) inside the host window,
# and anywhere outside it.
count_sparks() {
    import -window root "$tmp/shot.png" || fail "no screenshot"
    convert "$tmp/shot.png" -fuzz 8% -fill black -opaque magenta -colorspace gray \
        -threshold 10% "$tmp/lit.png"
    inside="$(convert "$tmp/lit.png" -crop 800x600+100+80 +repage -format '%[fx:mean*w*h]' info:)"
    all="$(convert "$tmp/lit.png" -format '%[fx:mean*w*h]' info:)"
    unpainted="$(convert "$tmp/shot.png" -crop 800x600+100+80 +repage -fuzz 8% -fill black \
        +opaque magenta -colorspace gray -format '%[fx:mean*w*h]' info:)"
}

# $1: how the window is handed over ("option", "word", "environment" or
# "root": the environment with -root).
run_hack() {
    local id="$area" decimal
    decimal="$(printf '%d' "$area")"
    case $1 in
    option)
        SDL_AUDIODRIVER=dummy "$bin/fireworks" 5 90 --window-id="$id" >"$tmp/out" 2>"$tmp/err" \
            </dev/null &
        ;;
    word)
        SDL_AUDIODRIVER=dummy "$bin/fireworks" 5 -window-id "$id" 90 >"$tmp/out" 2>"$tmp/err" \
            </dev/null &
        ;;
    environment)
        XSCREENSAVER_WINDOW="$decimal" SDL_AUDIODRIVER=dummy "$bin/fireworks" 5 90 >"$tmp/out" \
            2>"$tmp/err" </dev/null &
        ;;
    root)
        XSCREENSAVER_WINDOW="$decimal" SDL_AUDIODRIVER=dummy "$bin/fireworks" -root 5 90 \
            >"$tmp/out" 2>"$tmp/err" </dev/null &
        ;;
    esac
    prog=$!
    local ok=""
    for _ in $(seq 100); do
        sleep 0.1
        kill -0 "$prog" 2>/dev/null || fail "$1: fireworks ended: $(cat "$tmp/err")"
        count_sparks
        awk "BEGIN { exit !($inside > 50) }" && { ok=yes; break; }
    done
    [[ -n "$ok" ]] || fail "$1: no sparks in the host window ($inside lit pixels)"
    echo "$1: $inside lit pixels in the host window, $all on the whole screen"
    awk "BEGIN { exit !($all == $inside) }" || fail "$1: drawing outside the host window"
    awk "BEGIN { exit !($unpainted == 0) }" || fail "$1: $unpainted pixels of the host window not drawn"
    [[ -z "$(xdotool search --name 'mode13 - fireworks' 2>/dev/null)" ]] ||
        fail "$1: fireworks opened a window of its own"
    # The screen saver ends its hack with SIGTERM.
    [[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/shot.png" "$MODE13_KEEP_SHOT-$1.png"
    kill -TERM "$prog"
    wait "$prog"
    local status=$?
    prog=""
    [[ $status -eq 143 ]] || fail "$1: exit status $status after SIGTERM"
    grep -q "Fireworks: 5 / Particles: 90" "$tmp/out" ||
        fail "$1: fireworks did not get its own arguments: $(cat "$tmp/out")"
    xwininfo -id "$area" >/dev/null 2>&1 || fail "$1: the host window is gone"
}

run_hack option
run_hack word
run_hack environment
run_hack root
echo "PASS"
