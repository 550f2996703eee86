#!/usr/bin/env bash
# CPU and memory of programs in the window, measured from the outside: each
# program runs paced in its window for a while under a private Xvfb (or the
# X server of $DISPLAY with MODE13_BENCH_DISPLAY=keep), and its share of one
# core (user + system time over wall time, from /proc) and its resident
# memory at the end are printed, with the X server's own share beside it.
#
#   bench/window_cpu.sh BIN_DIR [SECONDS] [-- EXTRA MACHINE OPTIONS]
#   MODE13_BENCH_PROGRAMS="snow worms" to choose the programs (each entry is
#   a command line: "fireworks 5 90").
#   MODE13_BENCH_REFERENCE="CMD" also measures CMD (another program's window)
#   the same way, beside ours.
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

# measure LABEL COMMAND...: runs the command for $seconds after a second of
# start-up and prints its share of a core, the X server's, and its memory.
measure() {
    local label="$1"
    shift
    "$@" >/dev/null 2>"$tmp/err" </dev/null &
    local pid=$!
    sleep 1
    local c0 x0 t0 c1 x1 t1
    c0="$(cpu_ticks "$pid")"
    x0="$(cpu_ticks "${xvfb:-0}")"
    t0="$(date +%s.%N)"
    sleep "$seconds"
    c1="$(cpu_ticks "$pid")"
    x1="$(cpu_ticks "${xvfb:-0}")"
    t1="$(date +%s.%N)"
    local rss
    rss="$(rss_kb "$pid")"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    awk -v l="$label" -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
        -v rss="$rss" 'BEGIN { w = t1 - t0;
            printf "%-28s %6.1f %% of a core   X server %5.1f %%   %6.1f MB resident\n",
                   l, 100 * c / hz / w, 100 * x / hz / w, rss / 1024 }'
}

programs="${MODE13_BENCH_PROGRAMS:-snow|worms|voidglide|crosswarp|fireworks 5 90}"
IFS='|' read -r -a list <<<"$programs"
for entry in "${list[@]}"; do
    read -r -a cmd <<<"$entry"
    SDL_AUDIODRIVER=dummy measure "$entry" "$bin/${cmd[0]}" "${cmd[@]:1}" "${extra[@]}"
done
if [[ -n "${MODE13_BENCH_REFERENCE:-}" ]]; then
    read -r -a ref <<<"$MODE13_BENCH_REFERENCE"
    measure "${ref[0]}" "${ref[@]}"
fi
