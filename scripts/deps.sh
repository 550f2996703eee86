#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build (and, with "test", the test run) needs.
# Only packages that are missing are installed, so a prepared machine pays nothing.
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config libsdl2-dev libx11-dev libwayland-dev libgif-dev libpng-dev scdoc libpulse-dev)
test_pkgs=(libgtest-dev libbenchmark-dev clang-format clang xvfb xdotool x11-apps imagemagick tmux
           libxml2-utils man-db dpkg-dev lintian xscreensaver xscreensaver-data libxfixes-dev
           pulseaudio pulseaudio-utils)
# zlib: the terminal's kitty-graphics images; xterm and kitty: real sixel and
# kitty graphics in the terminal tests.
build_pkgs+=(zlib1g-dev)
test_pkgs+=(xterm kitty)
# The install tests: desktop entries, metainfo and the SVG icon checked, the
# completions of zsh and fish tried.
test_pkgs+=(desktop-file-utils appstream librsvg2-bin zsh fish)
# The libretro core: the libretro header to build it (retroarch-dev; the
# core is left out without it), RetroArch and the cores' .info files to run
# it in the tests.
test_pkgs+=(retroarch-dev retroarch libretro-core-info)
# ffmpeg and ffprobe: the window test decodes the recording Shift+F12 made.
test_pkgs+=(ffmpeg)
# weston: the window tests on Wayland compositors, headless and on Xvfb.
test_pkgs+=(weston)
# FFmpeg's libraries: video recordings with their sound track (.mkv, .webm,
# .mp4). The build works without them and then refuses those names.
optional_build_pkgs=(libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev)
# The browser build (scripts/build-web.sh) and its tests in headless Chromium
# (FFmpeg decodes the page's recorded clips).
web_pkgs=(emscripten)
web_test_pkgs=(emscripten chromium ffmpeg)

want=("${build_pkgs[@]}" "${optional_build_pkgs[@]}")
if [[ "${1:-}" == "test" ]]; then want+=("${test_pkgs[@]}" "${web_test_pkgs[@]}"); fi
if [[ "${1:-}" == "web" ]]; then want+=("${web_pkgs[@]}"); fi

# One query for all of them: each dpkg-query costs more than the rest of a
# prepared run of ./play.
declare -A installed=()
while read -r pkg status; do
    [[ "$status" == ii* ]] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${want[@]}" 2>/dev/null || true)
missing=()
for p in "${want[@]}"; do
    [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "mode13: installing ${missing[*]}" >&2
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq >&2
    if ! $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >&2; then
        # Tools for the window and terminal tests are optional: the tests that need
        # them say they were skipped. The build packages are not, but for the
        # optional ones (the build goes without them).
        for p in "${missing[@]}"; do
            if [[ " ${build_pkgs[*]} " == *" $p "* ]] || [[ "$p" == libgtest-dev ]]; then
                $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$p" >&2
            else
                $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$p" >&2 ||
                    echo "mode13: could not install $p; tests that need it will be skipped" >&2
            fi
        done
    fi
fi

web_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/web" && pwd)"
# The browser tests' node packages, pinned by tests/web/package-lock.json.
if [[ "${1:-}" == "test" ]] && command -v npm >/dev/null &&
    [[ ! -d "$web_tests/node_modules/puppeteer-core" ]]; then
    (cd "$web_tests" && npm ci --no-audit --no-fund >&2) ||
        echo "mode13: could not install the node packages of tests/web; the browser tests will be skipped" >&2
fi
