#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CPU and memory of programs in the window, measured from the outside: each
# program runs paced in its window for a while under a private Xvfb (or the
# X server of $DISPLAY with MODE13_BENCH_DISPLAY=keep), and its share of one
# core (user + system time over wall time, from /proc) and its resident
# memory at the end are printed, with the X server's own share beside it.
# Not a test: figures, to be read.
#
#   bench/window_cpu.sh BIN_DIR [SECONDS] [-- EXTRA MACHINE OPTIONS]
#   MODE13_BENCH_PROGRAMS="snow worms" to choose the programs (each entry is
#   a command line: "fireworks 5 90").
#   MODE13_BENCH_REFERENCE="CMD" runs CMD (another program's window) beside
#   each of ours, at the same time, measured over the same seconds.
set -u
bin="$1"
seconds="${2:-10}"
shift 2 2>/dev/null || shift $#
[[ "${1:-}" == "--" ]] && shift
extra=("$@")
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }

tmp="$(mktemp -d)"
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
if [[ "${MODE13_BENCH_DISPLAY:-}" != keep ]]; then
    for _ in $(seq 50); do
        n=$((200 + RANDOM % 100))
        [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] && break
    done
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
    export DISPLAY=":$n"
fi

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# measure LABEL COMMAND [LABEL COMMAND ...] (each command one string, split
# at blanks): runs the commands at the same time for $seconds after a
# second of start-up and prints each one's share of a core and its memory,
# and the X server's share over the same time.
measure() {
    local labels=() pids=() c0=() c1=() rss=() i
    while (($# >= 2)); do
        labels+=("$1")
        local cmd
        read -r -a cmd <<<"$2"
        SDL_AUDIODRIVER=dummy "${cmd[@]}" >/dev/null 2>"$tmp/err" </dev/null &
        pids+=($!)
        shift 2
    done
    sleep 1
    for i in "${!pids[@]}"; do c0[i]="$(cpu_ticks "${pids[i]}")"; done
    local x0 t0 x1 t1
    x0="$(cpu_ticks "${xvfb:-0}")"
    t0="$(date +%s.%N)"
    sleep "$seconds"
    for i in "${!pids[@]}"; do
        c1[i]="$(cpu_ticks "${pids[i]}")"
        rss[i]="$(rss_kb "${pids[i]}")"
    done
    x1="$(cpu_ticks "${xvfb:-0}")"
    t1="$(date +%s.%N)"
    for i in "${!pids[@]}"; do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
        awk -v l="${labels[i]}" -v c=$((c1[i] - c0[i])) -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
            -v rss="${rss[i]}" 'BEGIN { w = t1 - t0;
                printf "%-28s %6.1f %% of a core   %6.1f MB resident\n", l, 100 * c / hz / w, rss / 1024 }'
    done
    awk -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
        'BEGIN { printf "%-28s %6.1f %% of a core\n", "  (the X server)", 100 * x / hz / (t1 - t0) }'
}

programs="${MODE13_BENCH_PROGRAMS:-snow|worms|voidglide|crosswarp|fireworks 5 90}"
IFS='|' read -r -a list <<<"$programs"
for entry in "${list[@]}"; do
    read -r -a cmd <<<"$entry"
    if [[ -n "${MODE13_BENCH_REFERENCE:-}" ]]; then
        # Side by side: ours and the reference in the same run.
        read -r -a ref <<<"$MODE13_BENCH_REFERENCE"
        measure "$entry" "$bin/${cmd[0]} ${cmd[*]:1} ${extra[*]}" "${ref[0]##*/}" "$MODE13_BENCH_REFERENCE"
    else
        measure "$entry" "$bin/${cmd[0]} ${cmd[*]:1} ${extra[*]}"
    fi
done
