#!/usr/bin/env bash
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
    # Three seconds in; the sound-steered programs hear a tone and fireworks
    # and bounce3d have more sparks than their defaults, so that each still
    # shows what the program does.
    extra=()
    case "$p" in
        glowbugs | cinders) extra=(--audio-in=sine:330:90) ;;
        fireworks) extra=(5 90) ;;
        bounce3d) extra=(1500) ;;
    esac
    (cd build/release/bin && ./"$p" --headless --snap=t3000 --max-time=3001 --out="$stills/$p" \
        "${extra[@]}" >/dev/null 2>&1) || true
    if [[ -f "$stills/$p/snap-t3000.png" ]]; then
        # 320 x 240: the picture at 4:3, as the page shows it.
        if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
            convert "$stills/$p/snap-t3000.png" -filter point -resize '320x240!' "$site/stills/$p.png"
        else
            cp "$stills/$p/snap-t3000.png" "$site/stills/$p.png"
        fi
    fi
done
rm -rf "$stills"

echo "build-web: $site is ready; sizes (js + wasm, bytes):"
for p in "${programs[@]}"; do
    js=$(stat -c %s "$site/$p.js")
    wasm=$(stat -c %s "$site/$p.wasm")
    printf '  %-10s %7d + %7d = %7d\n' "$p" "$js" "$wasm" $((js + wasm))
done
