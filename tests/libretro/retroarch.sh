#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed core in Debian's RetroArch under Xvfb: each program started
# from its installed .m13 file (made reproducible with --clock=0), and once
# without content (the program the core options name). RetroArch's own
# screenshot after N frames (--max-frames, --max-frames-ss; the core's frame
# as it handed it over) is the native headless build's snapshot at that
# moment, pixel for pixel.
set -euo pipefail
build="$1"
bin="$build/bin"
source "$(dirname "$0")/../support/host.sh"
source "$(dirname "$0")/retroarch_setup.sh"
fail() { echo "FAIL: $*"; exit 1; }

host_need retroarch Xvfb compare
[[ -f "$build/lib/mode13_libretro.so" ]] || { echo "SKIP: the libretro core is not built"; exit 77; }
host_need_built fireworks
host_begin
host_start_xvfb 1024x768x24

retroarch_setup "$build"
[[ "$core" == "$root/usr/lib/"*/libretro/mode13_libretro.so ]] || fail "core installed at ${core:-nowhere}"
info="$root/usr/share/libretro/info/mode13_libretro.info"
[[ -f "$info" ]] || fail "no $info"
grep -q '^supported_extensions = "m13"' "$info" || fail "the .info names no m13 files"
grep -q '^supports_no_game = "true"' "$info" || fail "the .info says nothing of starting without content"

# Running flat out (no pacing), no menu at the start, the core's raw frame
# as the screenshot, the core options from a file of the test's own.
mkdir -p "$tmp/content"
cat >>"$tmp/retroarch.cfg" <<CFG
video_gpu_screenshot = "false"
core_options_path = "$tmp/core.opt"
global_core_options = "true"
CFG
echo 'mode13_program = "fireworks"' >"$tmp/core.opt"

# RETROARCH N SHOT [CONTENT]: runs N frames and takes the screenshot.
retroarch_frames() {
    local n="$1" shot="$2"
    shift 2
    HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" timeout 120 retroarch --config="$tmp/retroarch.cfg" \
        -L "$core" "$@" --max-frames="$n" --max-frames-ss --max-frames-ss-path="$shot" \
        >"$shot.log" 2>&1 || { cat "$shot.log"; fail "retroarch $* ended with $?"; }
    [[ -f "$shot" ]] || { cat "$shot.log"; fail "no screenshot for $*"; }
}

# The native snapshot of frame N of PROGRAM ARGS... into DIR.
native_frame() {
    local n="$1" dir="$2" program="$3"
    shift 3
    local at
    at="$(awk -v n="$n" 'BEGIN { printf "t%.6f", n * 1000 / 70 - 0.000001 }')"
    "$bin/$program" "$@" --headless --snap="$at" --max-time=$((n * 15 + 100)) --out="$dir" >/dev/null 2>&1 || true
    echo "$dir/snap-$at.png"
}

same() {
    local a="$1" b="$2" what="$3" diff
    [[ -f "$b" ]] || fail "$what: no native snapshot"
    diff="$(compare -metric AE "$a" "$b" null: 2>&1 || true)"
    [[ "$diff" == "0" ]] || { [[ -n "${MODE13_RETROARCH_SHOTS:-}" ]] && cp "$a" "$b" "$MODE13_RETROARCH_SHOTS"/; fail "$what: RetroArch's frame differs from headless in $diff pixels"; }
    echo "ok: $what"
}

frames=150
for m13 in "$root"/usr/share/mode13/libretro/*.m13; do
    program="$(basename "$m13" .m13)"
    line="$(head -1 "$m13")"
    [[ "$line" == "$program"* ]] || fail "$m13 holds \"$line\""
    echo "$line --clock=0" >"$tmp/content/$program.m13"
    retroarch_frames "$frames" "$tmp/$program.png" "$tmp/content/$program.m13"
    read -r -a words <<<"$line"
    expected="$(native_frame "$frames" "$tmp/native-$program" "${words[@]}" --clock=0)"
    same "$tmp/$program.png" "$expected" "$program from $(basename "$m13")"
done

# Without content: the options' program with its default arguments.
retroarch_frames "$frames" "$tmp/nocontent.png"
same "$tmp/nocontent.png" "$(native_frame "$frames" "$tmp/native-nocontent" fireworks)" \
    "fireworks without content"
[[ -n "${MODE13_RETROARCH_SHOTS:-}" ]] && cp "$tmp"/*.png "$MODE13_RETROARCH_SHOTS"/
echo "PASS"
