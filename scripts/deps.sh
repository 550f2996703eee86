#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the test run) needs.
# Only packages that are missing are installed, so a prepared machine pays nothing.
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config libsdl2-dev libx11-dev libgif-dev libpng-dev scdoc libpulse-dev)
test_pkgs=(libgtest-dev libbenchmark-dev clang-format clang xvfb xdotool x11-apps imagemagick tmux
           libxml2-utils man-db dpkg-dev lintian xscreensaver xscreensaver-data libxfixes-dev
           pulseaudio pulseaudio-utils)
# zlib: the terminal's kitty-graphics images; xterm and kitty: real sixel and
# kitty graphics in the terminal tests.
build_pkgs+=(zlib1g-dev)
test_pkgs+=(xterm kitty)

want=("${build_pkgs[@]}")
if [[ "${1:-}" == "test" ]]; then want+=("${test_pkgs[@]}"); fi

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
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "mode13: installing ${missing[*]}" >&2
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >&2
if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2; then
    # Tools for the window and terminal tests are optional: the tests that need
    # them say they were skipped. The build packages are not.
    for p in "${missing[@]}"; do
        if [[ " ${build_pkgs[*]} " == *" $p "* ]] || [[ "$p" == libgtest-dev ]]; then
            $sudo apt-get install -y -qq --no-install-recommends "$p" >&2
        else
            $sudo apt-get install -y -qq --no-install-recommends "$p" >&2 ||
                echo "mode13: could not install $p; tests that need it will be skipped" >&2
        fi
    done
fi
