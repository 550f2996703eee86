#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page's CPU beside the native window's, per program: each program runs
# in headless Chromium at 1280 x 800 from every site given, side by side in
# one run (bench/web_cpu.mjs: the share of a core taken by Chromium's
# renderer and GPU processes), with a bare canvas beside them
# (bench/web_floor: a new picture at every animation frame, the least a page
# showing 60 frames a second costs), then in the native window under a
# private Xvfb (bench/window_cpu.sh: the program's share, the X server's
# beside it).
# Not a test: figures, to be read.
#
#   bench/web_cpu.sh BIN_DIR [SECONDS] [LABEL=SITE_DIR ...]
#   (default site: now=build/web; e.g. before=/tmp/web-before now=build/web)
#   MODE13_BENCH_PROGRAMS="snow|fireworks 5 90" chooses the command lines.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$1"
seconds="${2:-10}"
shift 2 2>/dev/null || shift $#
sites=("$@")
[[ ${#sites[@]} -gt 0 ]] || sites=("now=$root/build/web")
# Beside them, what the browser's own frames cost: a bare canvas given a
# new picture at every animation frame.
sites+=("bare=$root/bench/web_floor")
command -v node >/dev/null || { echo "node is not installed"; exit 77; }
[[ -d "$root/tests/web/node_modules/puppeteer-core" ]] ||
    { echo "tests/web has no node packages: (cd tests/web && npm ci)"; exit 77; }

export MODE13_BENCH_PROGRAMS="${MODE13_BENCH_PROGRAMS:-worms|fireworks|sandfall|crosswarp|bounce3d|glowbugs|cinders|snow|puddle|voidglide}"
echo "== the page"
node "$root/bench/web_cpu.mjs" "$seconds" "${sites[@]}"
echo "== the native window (960 x 720, the program's own process)"
# The sound-steered programs hear silence in every run, as they do in the
# page without a microphone.
"$root/bench/window_cpu.sh" "$bin" "$seconds" -- --audio-in=silence --scale=3
