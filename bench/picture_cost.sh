#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole cost of the picture, both sides of it: each program runs paced
# in each kind of terminal picture (kitty in kitty; sixel and the cell kinds
# in xterm as a VT340) and in the window at two sizes, every build given at
# the same time under the same conditions, each in its own Xvfb. Printed for
# each: our process's share of one core, the terminal emulator's (or, for
# the window, the X server's), the X server's behind a terminal, and the
# bytes a second our process wrote. Not a test: figures, to be read.
#
#   bench/picture_cost.sh [-s SECONDS] LABEL=BIN_DIR [LABEL=BIN_DIR ...]
#
# Terminals of 120 x 40 cells of 10 x 20 pixels; windows of 960 x 720 and
# 1920 x 1440. MODE13_BENCH_CASES chooses the cases, '|'-separated, each
# "KIND PROGRAM [ARGUMENTS]" with KIND one of kitty, sixel, sextants,
# quadrants, halfblocks, window960, window1920; or "floor TERMINAL" (kitty
# or xterm): no picture at all, a number counting up 35 times a second,
# which is what the terminal costs to draw its window anew that often.
set -u
seconds=20
if [[ "${1:-}" == "-s" ]]; then
    seconds="$2"
    shift 2
fi
(($# > 0)) || {
    echo "usage: $0 [-s SECONDS] LABEL=BIN_DIR [LABEL=BIN_DIR ...]"
    exit 2
}
labels=() bins=()
for a in "$@"; do
    labels+=("${a%%=*}")
    bins+=("$(cd "${a#*=}" && pwd)")
done
for t in Xvfb xterm kitty; do
    command -v "$t" >/dev/null || echo "($t is not installed: its cases are skipped)"
done
command -v Xvfb >/dev/null || exit 77

default_cases="floor kitty|floor xterm"
default_cases+="|kitty snow 2500|kitty fireworks 5 90|kitty crosswarp"
default_cases+="|sixel snow 2500|sixel fireworks 5 90|sixel crosswarp"
for k in sextants quadrants halfblocks; do default_cases+="|$k snow 2500|$k crosswarp"; done
for w in window960 window1920; do default_cases+="|$w crosswarp|$w voidglide|$w snow 2500"; done
IFS='|' read -r -a cases <<<"${MODE13_BENCH_CASES:-$default_cases}"

tmp="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
written() { awk '/^wchar/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0; }

# A free display number.
free_display() {
    local n
    for _ in $(seq 100); do
        n=$((300 + RANDOM % 300))
        [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] && { echo "$n"; return; }
    done
    return 1
}

# start_one I KIND PROGRAM ARGS...: build I's run of the case on its own X
# server; sets xvfb_pid[I], term_pid[I] (empty for the window) and
# prog_pid[I].
declare -a xvfb_pid term_pid prog_pid
start_one() {
    local i="$1" kind="$2"
    shift 2
    local bin="${bins[i]}" n dir="$tmp/$i"
    mkdir -p "$dir"
    rm -f "$dir/pid"
    n="$(free_display)" || return 1
    Xvfb ":$n" -screen 0 2048x1536x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    xvfb_pid[i]=$!
    pids+=("${xvfb_pid[i]}")
    for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
    local prog="$bin/$1"
    shift
    local run="echo \$\$ >$dir/pid; exec $prog $* --term --term-picture=$kind 2>$dir/err"
    if [[ $kind == floor ]]; then
        kind="$(basename "$prog")"
        [[ $kind == xterm ]] && kind=halfblocks
        run="echo \$\$ >$dir/pid; printf '\\e[?25l'; while :; do printf '\\r%d' \$((n++)); sleep 0.0286; done"
    fi
    term_pid[i]=""
    case "$kind" in
        kitty)
            DISPLAY=":$n" LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o font_size=11 \
                -o adjust_column_width=2 -o initial_window_width=120c \
                -o initial_window_height=40c -o remember_window_size=no \
                bash -c "unset DISPLAY; $run" >"$dir/term.log" 2>&1 &
            term_pid[i]=$!
            ;;
        sixel | sextants | quadrants | halfblocks)
            DISPLAY=":$n" COLORTERM=truecolor xterm -ti vt340 -xrm 'XTerm*scaleHeight: 0.9' \
                -fa Monospace -fs 11 -geometry 120x40 \
                -e bash -c "unset DISPLAY; $run" >"$dir/term.log" 2>&1 &
            term_pid[i]=$!
            ;;
        window960 | window1920)
            local scale=3
            [[ $kind == window1920 ]] && scale=6
            DISPLAY=":$n" SDL_AUDIODRIVER=dummy bash -c \
                "echo \$\$ >$dir/pid; exec $prog $* --window --scale=$scale" \
                >/dev/null 2>"$dir/err" </dev/null &
            ;;
        *)
            echo "unknown kind $kind"
            return 1
            ;;
    esac
    [[ -n "${term_pid[i]}" ]] && pids+=("${term_pid[i]}")
    for _ in $(seq 200); do [[ -s "$dir/pid" ]] && break; sleep 0.05; done
    prog_pid[i]="$(cat "$dir/pid" 2>/dev/null)"
    [[ -n "${prog_pid[i]}" ]] && pids+=("${prog_pid[i]}")
}

printf '%-26s %-10s %8s %10s %10s %12s\n' "case" "build" "ours" "terminal" "X server" "bytes/s"
for entry in "${cases[@]}"; do
    read -r -a words <<<"$entry"
    kind="${words[0]}"
    case "$kind" in
        kitty) command -v kitty >/dev/null || continue ;;
        floor) command -v "${words[1]}" >/dev/null || continue ;;
        window*) ;;
        *) command -v xterm >/dev/null || continue ;;
    esac
    pids=()
    for i in "${!bins[@]}"; do start_one "$i" "${words[@]}"; done
    sleep 3
    declare -a p0 t0 x0 w0 p1 t1 x1 w1
    # reading I: "program terminal X-server written" of build I now.
    reading() {
        local t=0
        [[ -n "${term_pid[$1]}" ]] && t="$(cpu_ticks "${term_pid[$1]}")"
        echo "$(cpu_ticks "${prog_pid[$1]}") $t $(cpu_ticks "${xvfb_pid[$1]}") $(written "${prog_pid[$1]}")"
    }
    for i in "${!bins[@]}"; do read -r "p0[i]" "t0[i]" "x0[i]" "w0[i]" <<<"$(reading "$i")"; done
    s0="$(date +%s.%N)"
    sleep "$seconds"
    for i in "${!bins[@]}"; do read -r "p1[i]" "t1[i]" "x1[i]" "w1[i]" <<<"$(reading "$i")"; done
    s1="$(date +%s.%N)"
    for i in "${!bins[@]}"; do
        kill -0 "${prog_pid[i]}" 2>/dev/null || echo "  (${labels[i]}: the program ended early: $(head -c 300 "$tmp/$i/err"))"
        awk -v c="$entry" -v l="${labels[i]}" -v p=$((p1[i] - p0[i])) -v t=$((t1[i] - t0[i])) \
            -v x=$((x1[i] - x0[i])) -v w=$((w1[i] - w0[i])) -v win="${term_pid[i]}" \
            -v s0="$s0" -v s1="$s1" -v hz="$ticks" 'BEGIN {
                s = s1 - s0; k = 100 / hz / s
                term = win == "" ? sprintf("%10s", "-") : sprintf("%9.1f%%", t * k)
                xs = sprintf("%9.1f%%", x * k)
                printf "%-26s %-10s %7.1f%% %s %s %12.0f\n", c, l, p * k, term, xs, w / s }'
    done
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    pids=()
done
