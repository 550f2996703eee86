#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./play on a fresh copy of the tree: the first start of a program builds
# it; every later start of a program already built, with no source newer,
# runs it at once, without asking the package database (dpkg-query) or the
# build tool (cmake), whichever program was built first.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
host_need cmake tar
fail() { echo "FAIL: $*"; tail -20 "$tmp/err" 2>/dev/null; exit 1; }

host_begin
clone="$tmp/clone"
mkdir "$clone"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$root" ls-files -co --exclude-standard | grep -v node_modules |
        tar -C "$root" -cf - -T - | tar -C "$clone" -xf - || fail "the tree was not copied"
else
    tar -C "$root" --exclude=./build --exclude=node_modules -cf - . | tar -C "$clone" -xf - ||
        fail "the tree was not copied"
fi
[[ -e "$clone/build" ]] && fail "the copy has a build directory"

# The tools the slow way asks, each call noted in $tmp/calls.
mkdir "$tmp/shim"
for tool in cmake dpkg-query; do
    real="$(command -v "$tool")" || continue
    printf '#!/bin/sh\necho %s >>"%s"\nexec "%s" "$@"\n' "$tool" "$tmp/calls" "$real" >"$tmp/shim/$tool"
    chmod +x "$tmp/shim/$tool"
done
export PATH="$tmp/shim:$PATH"

# what is done | the way it must take
steps=(
    "fireworks|slow"
    "fireworks|quick"
    "glowbugs|slow"
    "glowbugs|quick"
    "fireworks|quick"
    "touch fireworks/fireworks.cpp|"
    "fireworks|slow"
    "fireworks|quick"
)
for row in "${steps[@]}"; do
    IFS='|' read -r what way <<<"$row"
    if [[ -z "$way" ]]; then
        (cd "$clone" && $what) || fail "$what"
        continue
    fi
    rm -f "$tmp/calls"
    (cd "$clone" && env -u DISPLAY -u WAYLAND_DISPLAY ./play "$what" --headless --input="t300 key Esc" \
        >"$tmp/out" 2>"$tmp/err" </dev/null)
    status=$?
    [[ $status -eq 0 ]] || fail "./play $what: status $status"
    asked="$(sort -u "$tmp/calls" 2>/dev/null | tr '\n' ' ')"
    took=quick
    [[ -n "$asked" ]] && took=slow
    [[ "$took" == "$way" ]] || fail "./play $what took the $took way (asked: ${asked:-nothing}), not the $way one"
    echo "./play $what: the $took way${asked:+ (asked $asked)}"
done
grep -q "Fireworks: 1 / Particles: 20" "$tmp/out" || fail "fireworks said: $(cat "$tmp/out")"
echo "PASS"
