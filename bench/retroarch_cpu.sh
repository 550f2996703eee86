#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The frontend's whole cost with the core: Debian's RetroArch under a
# private Xvfb (software OpenGL, the null audio driver, paced to the core's
# 70 frames a second by its own run loop) running one program from a .m13
# line, measured from the outside: RetroArch's share of one core (user +
# system time over wall time, from /proc) over the seconds asked, and the
# frames it ran in them. Not a test: figures, to be read.
#
#   bench/retroarch_cpu.sh BUILD_DIR [SECONDS] [CONTENT LINE...]
#   e.g. bench/retroarch_cpu.sh build/release 20 fireworks 5 90
set -u
build="$1"
seconds="${2:-20}"
shift 2 2>/dev/null || shift $#
line="${*:-fireworks 5 90}"
source "$(dirname "$0")/../tests/support/host.sh"
source "$(dirname "$0")/../tests/libretro/retroarch_setup.sh"
fail() { echo "FAIL: $*"; exit 1; }
host_need retroarch Xvfb
[[ -f "$build/lib/mode13_libretro.so" ]] || { echo "the libretro core is not built"; exit 77; }
host_begin
host_start_xvfb 1024x768x24

retroarch_setup "$build"
# Paced by RetroArch's own run loop to the core's frame rate.
echo 'vrr_runloop_enable = "true"' >>"$tmp/retroarch.cfg"
echo "$line" >"$tmp/run.m13"

HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" retroarch --config="$tmp/retroarch.cfg" \
    -L "$core" "$tmp/run.m13" --verbose >"$tmp/retroarch.log" 2>&1 &
pid=$!
host_end_on_exit pid
ticks="$(getconf CLK_TCK)"
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Past the start (loading the core, the first frames), then the span.
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$tmp/retroarch.log"; fail "retroarch ended"; }
c0="$(cpu)"
t0="$(date +%s.%N)"
sleep "$seconds"
c1="$(cpu)"
t1="$(date +%s.%N)"
rss="$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")"
kill "$pid"
wait "$pid" 2>/dev/null
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v rss="$rss" -v line="$line" \
    'BEGIN { printf "retroarch with mode13_libretro (%s): %.1f%% of one core over %.1f s, %d MB resident\n",
             line, 100 * (c1 - c0) / hz / (t1 - t0), t1 - t0, rss / 1024 }'
