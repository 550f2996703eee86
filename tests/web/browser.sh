#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser build in headless Chromium: builds build/web (scripts/build-web.sh),
# then drives the page over the DevTools protocol with puppeteer-core:
#   site_data.mjs    what the build makes of keys.txt and arguments.txt, the icons
#   same_frames.mjs  each program's snapshots equal the native headless build's
#   interact.mjs     keys, Esc and the closing text, the fields, the mouse,
#                    the fake microphone
#   phone.mjs        390 x 844 with touch: the key strip, a finger as the mouse
#   site.mjs         icons, manifest, offline, a new build, the shared link
#   clip.mjs         the record button's WebM, decoded with FFmpeg
#   serve.mjs        ./play --web: the port, the server's answers
# Skips (77) when Emscripten, Chromium, node or the node packages are missing.
# MODE13_WEB_SHOTS=DIR keeps screenshots of the page.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bin="${1:-$root/build/release/bin}"
source "$root/tests/support/host.sh"

fail() { echo "FAIL: $*"; exit 1; }
host_need node emcc
command -v chromium >/dev/null || command -v chromium-browser >/dev/null ||
    { echo "SKIP: chromium is not installed"; exit 77; }
if [[ ! -d "$here/node_modules/puppeteer-core" ]]; then
    (cd "$here" && npm ci --no-audit --no-fund >/dev/null 2>&1) ||
        { echo "SKIP: the node packages of tests/web cannot be installed (npm ci failed)"; exit 77; }
fi
host_need_built worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide

"$root/scripts/build-web.sh" || fail "the browser build failed"
status=0
site="$root/build/web"
shots=()
if [[ -n "${MODE13_WEB_SHOTS:-}" ]]; then shots=("$MODE13_WEB_SHOTS"); fi
node "$here/site_data.mjs" || status=1
node "$here/same_frames.mjs" "$site" "$bin" || status=1
node "$here/interact.mjs" "$site" "$bin" "${shots[@]}" || status=1
node "$here/phone.mjs" "$site" "$bin" "${shots[@]}" || status=1
node "$here/site.mjs" "$site" "$bin" || status=1
node "$here/clip.mjs" "$site"
case $? in 0 | 77) ;; *) status=1 ;; esac
node "$here/serve.mjs" "$root" || status=1
exit $status
