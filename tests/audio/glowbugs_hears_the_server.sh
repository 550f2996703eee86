#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# glowbugs live in a window under Xvfb, listening to a private PulseAudio
# server: a tone played into the server's null sink moves the swarm, while
# silence keeps it still. The sink's monitor is chosen by the server's name
# for it and by the server's alias of the default sink's monitor, the other
# source by the name --audio-in=list gives and by SDL's description. The server stopped mid-run is said once and heard as
# silence; started again, it is heard again.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/../support/pulse.sh" || exit 1
host_need Xvfb od awk
pulse_need
host_need_built glowbugs

host_begin
prog=""
host_end_on_exit prog
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

host_start_xvfb 640x480x24
pulse_start || fail "no sound server"

# 74 s of a 441 Hz square wave, and as long a silence, as the sink plays them.
printf '\xe0%.0s' {1..25} >"$tmp/tone.raw"
printf '\x20%.0s' {1..25} >>"$tmp/tone.raw"
printf '\x80%.0s' {1..50} >"$tmp/silence.raw"
for _ in {1..14}; do
    cat "$tmp/tone.raw" "$tmp/tone.raw" >"$tmp/x" && mv "$tmp/x" "$tmp/tone.raw"
    cat "$tmp/silence.raw" "$tmp/silence.raw" >"$tmp/x" && mv "$tmp/x" "$tmp/silence.raw"
done

# The centre of the swarm (the fireflies' colour, 64) in a snapshot.
centre() {
    head -c 64000 "$1" | od -An -v -tu1 -w320 |
        awk '{ for (i = 1; i <= NF; i++) if ($i == 64) { x += i - 1; y += NR - 1; n++ } }
             END { if (n) printf "%.1f %.1f\n", x / n, y / n; else print "none" }'
}

# The farthest the centre went from one snapshot to the next, in pixels.
moved() {
    local prev="" c
    for s in "$@"; do
        c="$(centre "$tmp/out/snap-$s.vga")"
        [[ "$c" == none ]] && { echo "no swarm in snapshot $s" >&2; echo 999; return; }
        echo "$prev|$c"
        prev="$c"
    done | awk -F'|' 'NR > 1 { split($1, a, " "); split($2, b, " ");
                               d = sqrt((a[1] - b[1]) ^ 2 + (a[2] - b[2]) ^ 2); if (d > m) m = d }
                      END { printf "%.1f\n", m }'
}

# Runs glowbugs live with --audio-in=SOURCE, snapshots at the times given,
# Esc at END ms; waits for it to end.
run_glowbugs() {
    local source="$1" end="$2" snaps="$3"
    rm -rf "$tmp/out"
    "$bin/glowbugs" --window --audio-in="$source" --out="$tmp/out" --snap="$snaps" \
        --input="t$end key Esc" >"$tmp/stdout" 2>"$tmp/err" </dev/null &
    prog=$!
}

await_end() {
    wait "$prog"
    status=$?
    prog=""
    [[ $status -eq 0 ]] || fail "glowbugs ended with status $status"
}

snaps="t1500,t2000,t2500,t3000,t3500"
check_hears() {
    local source="$1" sound="$2" want="$3"
    pulse_play "$tmp/$sound.raw"
    run_glowbugs "$source" 3800 "$snaps"
    await_end
    [[ -s "$tmp/err" ]] && fail "$source: standard error: $(cat "$tmp/err")"
    local m
    m="$(moved t1500 t2000 t2500 t3000 t3500)"
    echo "$source, $sound: the swarm moved up to $m pixels between snapshots"
    if [[ $want == moves ]]; then
        awk "BEGIN { exit !($m > 6 && $m < 999) }" || fail "$source: $sound does not move the swarm"
    else
        awk "BEGIN { exit !($m < 3) }" || fail "$source: $sound moves the swarm"
    fi
}

# The list: the default device, both sources by the server's names, the one
# SDL also shows not twice.
"$bin/glowbugs" --audio-in=list >"$tmp/list" 2>"$tmp/err" || fail "list: status $?"
echo "--audio-in=list:"
cat "$tmp/list"
[[ -s "$tmp/err" ]] && fail "list: standard error: $(cat "$tmp/err")"
grep -q $'^default\t' "$tmp/list" || fail "list: no default device"
grep -q $'^@DEFAULT_MONITOR@\t' "$tmp/list" || fail "list: no default monitor"
grep -q $'^sink.monitor\tMonitor of ' "$tmp/list" || fail "list: no monitor"
grep -qx $'mic\tMicrophone' "$tmp/list" || fail "list: no mic"
[[ $(grep -c 'Microphone' "$tmp/list") -eq 1 ]] || fail "list: the mic twice"
mic="$(awk -F'\t' '$2 == "Microphone" { print $1 }' "$tmp/list")"

check_hears sink.monitor tone moves
check_hears sink.monitor silence still
check_hears "$mic" tone moves
check_hears Microphone tone moves
check_hears default tone moves
check_hears @DEFAULT_MONITOR@ tone moves

# The server goes away at 3.5 s and is back at 7.5 s.
pulse_play "$tmp/tone.raw"
run_glowbugs sink.monitor 12000 "t1500,t2000,t2500,t3000,t4500,t5000,t5500,t6000,t10000,t10500,t11000,t11500"
sleep 3.5
pulse_stop
sleep 4
pulse_start || fail "the sound server did not start again"
pulse_play "$tmp/tone.raw"
await_end
before="$(moved t1500 t2000 t2500 t3000)"
gone="$(moved t4500 t5000 t5500 t6000)"
back="$(moved t10000 t10500 t11000 t11500)"
echo "server stopped and started: moved $before, then $gone, then $back pixels"
awk "BEGIN { exit !($before > 6 && $before < 999) }" || fail "no sound before the server went"
awk "BEGIN { exit !($gone < 3) }" || fail "not silence while the server was away"
awk "BEGIN { exit !($back > 6 && $back < 999) }" || fail "no sound once the server was back"
echo "said: $(cat "$tmp/err")"
[[ $(wc -l <"$tmp/err") -eq 1 ]] || fail "not one line about the server going away"
grep -q 'capture device "sink.monitor" went away' "$tmp/err" || fail "the loss is not said"
echo "PASS"
