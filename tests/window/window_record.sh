#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's record key under Xvfb: Shift+F12 starts a recording into
# --out and Shift+F12 again ends it, as PROGRAM-YYYYMMDD-HHMMSS-N.EXT; the
# file decodes, as long as the keys were apart, with worms' click at a new
# scene in its sound. Two recordings made one after the other keep a name
# each.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb xdotool ffprobe ffmpeg
host_need_built worms

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 1280x1024x24

SDL_AUDIODRIVER=dummy "$bin/worms" --scale=2 --out="$tmp/out" >"$tmp/stdout" 2>"$tmp/err" </dev/null &
prog=$!
wid="$(host_await_window 'mode13 - worms')"
[[ -n "$wid" ]] || fail "no window appeared"
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true

saved() { grep -c 'recording saved as' "$tmp/err"; }

xdotool key shift+F12
wait_for 1 grep -c 'recording into' "$tmp/err" || fail "Shift+F12 began no recording"
sleep 0.5
xdotool key space  # a new scene: worms clicks
sleep 1.5
xdotool key shift+F12
wait_for 1 saved || fail "Shift+F12 again did not end the recording"
xdotool key shift+F12
sleep 0.3
xdotool key shift+F12
wait_for 2 saved || fail "the second recording was not saved"
xdotool key Escape
wait_for ended bash -c "kill -0 $prog 2>/dev/null || echo ended" || fail "worms did not end on Esc"
wait "$prog" || fail "exit status $?"
prog=""

mapfile -t files < <(sed -n 's/^worms: recording saved as //p' "$tmp/err")
[[ ${#files[@]} -eq 2 && "${files[0]}" != "${files[1]}" ]] || fail "not two names: ${files[*]}"
for f in "${files[@]}"; do
    [[ "$f" =~ ^$tmp/out/worms-[0-9]{8}-[0-9]{6}-[12]\.(mp4|webm|mkv|gif)$ ]] || fail "named $f"
    [[ -f "$f" ]] || fail "$f is not there"
done
ls "$tmp/out" | grep -v '^worms-[0-9]*-[0-9]*-[12]\.[a-z0-9]*$' && fail "something else in --out"

first="${files[0]}"
length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$first")"
frames="$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$first")"
echo "$first: $length s, $frames frames"
awk "BEGIN { exit !($length > 1.7 && $length < 3.5 && $frames > 20) }" ||
    fail "the recording is not the 2 s between the keys"
if ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "$first" |
    grep -q .; then
    peak="$(ffmpeg -v info -i "$first" -vn -af astats -f null - 2>&1 |
        grep -m1 'Peak level dB' | sed 's/.*: //')"
    echo "sound's peak: $peak dB"
    awk -v p="$peak" 'BEGIN { exit !(p !~ /inf/ && p + 0 > -20) }' || fail "no click in the sound"
fi
echo PASS
