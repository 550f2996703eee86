#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/reference-runs.sh BIN_DIR OUT_DIR
#
# A fixed set of headless runs of all ten programs (keys, typed text, the
# mouse, a sine and a WAV as sound input, help pages, machine options, a
# start on a saved text screen) whose every output lands in OUT_DIR: the
# snapshots, a GIF, the end-of-run dumps, the tones, standard output and
# error, and the exit status. Two builds behave the same where
#
#   diff -r OUT_A OUT_B
#
# finds nothing; a change that must not change what users see (a
# restructure, a speed-up) is checked so against the build before it.
set -uo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 BIN_DIR OUT_DIR" >&2; exit 2; }
bin="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
rm -rf "${out:?}"/*
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A short WAV the sound programs hear: 8-bit mono at 11025 Hz, a rising
# tone, made here so that the runs need no file from elsewhere.
python3 - "$work/tone.wav" <<'PY'
import math, struct, sys
rate, n = 11025, 11025 * 3
data = bytes(int(128 + 100 * math.sin(2 * math.pi * (200 + 300 * k / n) * k / rate)) & 255
             for k in range(n))
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + n) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8))
    f.write(b"data" + struct.pack("<I", n) + data)
PY

count=0
# run NAME PROGRAM ARGS...: one run, its outputs in OUT_DIR/NAME; standard
# input is empty (the end of input counts as a key in text mode).
run() {
    local name="$1" program="$2"
    shift 2
    local dir="$out/$name"
    mkdir -p "$dir/files"
    (cd "$work" && timeout 120 "$bin/$program" --headless --out="$dir/files" "$@" \
        </dev/null >"$dir/stdout" 2>"$dir/stderr")
    echo "$?" >"$dir/status"
    # The out directory's own path varies with OUT_DIR: not part of the run.
    sed -i "s|$dir/files|OUT|g" "$dir/stdout" "$dir/stderr"
    count=$((count + 1))
}

snaps="--snap=p1,p30,t500,t1500,t4000"

run worms-keys worms "$snaps,p400" --input="p20 key Space; p40 text L; p60 key C; p80 text ++; p100 text ]]]; p120 key Up; p140 key F1; p141 key x; p400 key Esc"
run worms-mouse worms --snap=p5,p6 --input="p5 mouse 3 -2" --max-time=60000
run worms-scene worms --snap=p5768,p5770 --input="p5770 key Esc" --clock=1234567
cp "$out/worms-keys/files/text.bin" "$work/start.bin" 2>/dev/null
run worms-text-screen worms --text-screen="$work/start.bin" --input="p50 key Esc" --snap=p49

run fireworks-record fireworks 3 50 "$snaps" --record=fw.gif --input="t3000 key Up; t3200 key Space; t6000 key Esc"
run fireworks-default fireworks --snap=t1000 --input="t2000 key Down; t2500 key Esc"
run fireworks-too-many fireworks 9 20
run fireworks-named fireworks --arg-sparks 40 --snap=t800 --input="t900 key Esc"

run sandfall-limits sandfall "$snaps" --input="p10 key Down; p11 key Down; p30 key Up; p31 key Up; p500 key Esc"

run crosswarp-keys crosswarp "$snaps" --input="p10 key Left; p20 key Up; p30 text +++; p40 text ,; p50 text ...; p60 text ]; p70 text zx; p200 key Esc"

run bounce3d-keys bounce3d 100 20 3 "$snaps" --input="p20 text +++++++; p300 text ---; p320 key Up; p340 key Right; p360 key Left; p380 key Space; p600 key Esc"
run bounce3d-bad bounce3d 5000 99 9 --snap=p10 --input="p11 key Esc"

run glowbugs-sine glowbugs 4 "$snaps" --audio-in=sine:440:90 --input="p50 key Up; p60 key Enter; p200 key Down; p400 key Esc"
run glowbugs-wav glowbugs --audio-in="$work/tone.wav" --snap=p100,p300 --input="p301 key Esc"
run glowbugs-help glowbugs '/?'
run glowbugs-silence glowbugs --audio-in=silence --snap=p2000 --input="p2001 key Esc" --clock=99

run cinders-sine cinders 12 "$snaps" --audio-in=sine:300:100 --input="p50 key Up; p60 key Enter; p300 key Esc"
run cinders-wav cinders --audio-in="$work/tone.wav" --snap=p100 --input="p101 key Esc"

run snow-keys snow 300 2 "$snaps" --input="p20 key Left; p40 text [[[; p60 text S; p80 text X; p100 text W; p120 text +; p140 key Space; p600 key Esc" --clock=7
run snow-help snow '/?'
run snow-reduced snow 3000 7 --snap=p10,p40 --input="p30 key Esc" --max-time=20000
run snow-patterns snow 100 4 --snap=p200 --input="p100 text Z; p201 key Esc" --clock=3

run puddle-saver puddle 2000 /S "$snaps" --input="p20 text qwe; p40 text 2; p60 text 3; p80 text J; p100 text R; p120 text *; p140 text ++; p400 key Esc" --clock=5
run puddle-help puddle '?'
run puddle-negative puddle -5 --snap=p10 --input="p20 key Esc"

run voidglide-keys voidglide "$snaps" --input="p10 text d; p100 text 3; p150 key Right; p200 text \$; p220 text .....; p300 key Esc"
run voidglide-script voidglide --snap=t2000,t8000 --input="p20 text d; t9000 key Esc"

run help fireworks --help
run keys puddle --keys
run unknown-option snow --bogus
run bad-event snow --input="p1 key Nope"
run max-time crosswarp --max-time=1000 --snap=t900
run speed voidglide --speed=2 --snap=t1000 --input="t1100 key Esc"

echo "reference-runs: $count runs in $out"
