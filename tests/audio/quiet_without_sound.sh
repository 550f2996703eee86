#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With no sound server to reach (and, on a test machine, no sound card),
# live programs in a window under Xvfb say at most one line of their own
# about sound, and never pass on the audio libraries' lines ("ALSA lib
# ..."): none when bounce3d beeps (the beeps are just not heard), one when
# glowbugs listens to the default capture device, none for a generated
# source.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb
host_need_built bounce3d glowbugs

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 640x480x24
export PULSE_SERVER="unix:$tmp/no-server"
unset SDL_AUDIODRIVER
# A card of its own would play the beeps and hear the input: then there is
# nothing to say at all.
card=no
grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null && card=yes
echo "sound card: $card"

# Gravity down to its limit beeps; the run ends on Esc.
minus="$(for i in $(seq 60); do printf 't%d key -;' $((500 + i * 10)); done)"

# run PROGRAM LINES-WITHOUT-A-CARD TEXT ARGS...: standard error of the
# live run is that many lines, containing TEXT, and none of the library's.
run() {
    local program="$1" lines="$2" text="$3"
    shift 3
    timeout 20 "$bin/$program" --window "$@" >/dev/null 2>"$tmp/err" </dev/null
    local status=$?
    [[ $status -eq 0 ]] || fail "$program $*: status $status"
    echo "$program ${1:0:30}...: $(wc -l <"$tmp/err") line(s): $(cat "$tmp/err")"
    grep -q 'ALSA lib' "$tmp/err" && fail "$program: the audio library speaks"
    if [[ $card == no ]]; then
        [[ $(wc -l <"$tmp/err") -eq $lines ]] || fail "$program: not $lines line(s)"
        [[ $lines -eq 0 ]] || grep -q "$text" "$tmp/err" || fail "$program: \"$text\" not said"
    else
        [[ $(wc -l <"$tmp/err") -le $lines ]] || fail "$program: more than $lines line(s)"
    fi
}

run bounce3d 0 "" --input="$minus t1500 key Esc"
run bounce3d 0 "" --input="t1000 key Esc"
run glowbugs 1 "no sound capture device" --audio-in=default --input="t1500 key Esc"
run glowbugs 0 "" --audio-in=sine:440 --input="t1000 key Esc"
echo "PASS"
