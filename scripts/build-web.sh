#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version of the suite into build/web/: the page, each
# program as NAME.js + NAME.wasm, and a still of each made by the native
# build headless. Any static web server can serve the folder as it is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${MODE13_JOBS:-8}"
programs=(worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
quiet() { "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "build-web: failed: $*" >&2; exit 1; }; }

bash scripts/deps.sh web

# The native build makes the stills and the font the text-drawing programs read.
[[ -f build/release/CMakeCache.txt ]] || quiet cmake --preset release
quiet cmake --build build/release -j "$jobs" --target "${programs[@]}" regular_font

# Debian's Emscripten runs its JavaScript tools with node and finds their
# modules (acorn) where Debian puts node modules.
export NODE_PATH=/usr/share/nodejs
# Its libraries are built once into its cache; a user who may not write the
# system's cache gets one in the build tree.
if [[ -d /usr/share/emscripten/cache && ! -w /usr/share/emscripten/cache ]]; then
    export EM_CACHE="$root/build/emscripten-cache"
fi
quiet cmake --preset web
quiet cmake --build --preset web -j "$jobs"

site=build/web
rm -rf "$site"
mkdir -p "$site/stills"
cp platform/hosts/web/page/index.html platform/hosts/web/page/page.js \
    platform/hosts/web/page/page.css "$site/"
stills="$(mktemp -d)"
for p in "${programs[@]}"; do
    cp "build/web-build/bin/$p.js" "build/web-build/bin/$p.wasm" "$site/"
    # Each still at a moment when the program's picture is full: the pile an
    # hour in, the snow settled on its shelves, the worms with trails, the
    # fountain risen; the sound-steered programs hear a tone, and fireworks,
    # bounce3d, snow and puddle have more of what they draw than by default.
    moment=t3000
    extra=()
    case "$p" in
        worms) moment=t60000 extra=("--input=t100 key [; t110 key [; t120 key [; t130 key [; t140 key [; t150 key [; t160 key [; t170 key [; t180 key [") ;;
        fireworks) extra=(5 90) ;;
        sandfall) moment=t3600000 ;;
        bounce3d) moment=t30000 extra=(1500) ;;
        glowbugs | cinders) extra=(--audio-in=sine:330:90) ;;
        snow) moment=t60000 extra=(600 2) ;;
        puddle) moment=t8000 extra=(/S) ;;
        voidglide) moment=t6000 ;;
    esac
    (cd build/release/bin && ./"$p" --headless --snap="$moment" \
        --max-time="$((${moment#t} + 1))" --out="$stills/$p" "${extra[@]}" >/dev/null 2>&1) || true
    if [[ -f "$stills/$p/snap-$moment.vga" ]]; then mv "$stills/$p/snap-$moment.vga" "$stills/$p.vga"; fi
done
# The stills as PNG files, the programs' data for the page, the icons (from
# crosswarp's still), the manifest and the service worker with this build's
# version.
node platform/hosts/web/make_site.mjs "$root" "$site" "$stills" "${programs[@]}" >/dev/null ||
    { echo "build-web: making the site's data failed" >&2; exit 1; }
rm -rf "$stills"

echo "build-web: $site is ready; sizes (js + wasm, bytes):"
for p in "${programs[@]}"; do
    js=$(stat -c %s "$site/$p.js")
    wasm=$(stat -c %s "$site/$p.wasm")
    printf '  %-10s %7d + %7d = %7d\n' "$p" "$js" "$wasm" $((js + wasm))
done
