#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The suite installed as a user installs it: cmake --install into an empty
# prefix, the launcher run from another directory, the installed glowbugs
# finding its font in share/mode13 (also once the prefix has been moved), the
# manual page, the completion; then the Debian package, built by cpack,
# listed, unpacked into a scratch root and run from there: its programs
# hardened and stripped, and lintian finding no error and no warning in it.
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need cmake readelf nm
fail() { echo "FAIL: $*"; cat "$tmp/log" 2>/dev/null | tail -20; exit 1; }

host_begin
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 || fail "cmake --install failed"

programs=(worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)
want=(bin/mode13 share/mode13/REGULAR.SFF share/bash-completion/completions/mode13
      share/doc/mode13/copyright share/doc/mode13/changelog.gz
      share/icons/hicolor/scalable/apps/mode13.svg share/icons/hicolor/48x48/apps/mode13.png
      share/zsh/vendor-completions/_mode13 share/fish/vendor_completions.d/mode13.fish)
for p in "${programs[@]}"; do
    want+=("libexec/xscreensaver/mode13-$p" "share/xscreensaver/config/mode13-$p.xml"
           "share/applications/screensavers/mode13-$p.desktop")
    command -v scdoc >/dev/null && want+=("share/man/man6/mode13-$p.6.gz")
done
command -v scdoc >/dev/null && want+=(share/man/man6/mode13.6.gz)
for f in "${want[@]}"; do [[ -e "$prefix/$f" ]] || fail "not installed: $f"; done
echo "installed: ${#want[@]} files"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere" || fail "no scratch directory"

"$prefix/bin/mode13" fireworks 3 50 --headless --input="t3000 key Esc" --out="$tmp/fw" \
    >"$tmp/out" 2>"$tmp/err" </dev/null
status=$?
[[ $status -eq 0 ]] || fail "mode13 fireworks: status $status: $(cat "$tmp/err")"
grep -q "Fireworks: 3 / Particles: 50" "$tmp/out" || fail "mode13 fireworks said: $(cat "$tmp/out")"
grep -q "Thanks for using the program!" "$tmp/fw/text.txt" || fail "fireworks did not end by its Esc"

# glowbugs reads REGULAR.SFF; without it, it says so and ends with status 1.
# ROOT is where the suite is; the prefix is then moved and tried again.
glowbugs_finds_its_font() {
    "$1/libexec/xscreensaver/mode13-glowbugs" --headless --input="t500 key Esc" \
        --snap=t100 --out="$tmp/gb" >"$tmp/out" 2>&1 </dev/null
    local status=$?
    [[ $status -eq 0 ]] || fail "$2: glowbugs status $status: $(cat "$tmp/out")"
    grep -q "Error loading" "$tmp/out" && fail "$2: glowbugs found no font"
    [[ -s "$tmp/gb/snap-t100.vga" ]] || fail "$2: no snapshot"
}
[[ -e REGULAR.SFF ]] && fail "a font in the scratch directory"
glowbugs_finds_its_font "$prefix" "installed"
mv "$prefix" "$tmp/moved"
glowbugs_finds_its_font "$tmp/moved" "moved prefix"
mv "$tmp/moved" "$prefix"
mv "$prefix/share/mode13/REGULAR.SFF" "$tmp/font"
"$prefix/bin/mode13" glowbugs --headless --input="t500 key Esc" --out="$tmp/gb" >"$tmp/out" 2>&1
[[ $? -eq 1 ]] && grep -q "Error loading" "$tmp/out" || fail "glowbugs ran without its font"
mv "$tmp/font" "$prefix/share/mode13/REGULAR.SFF"
echo "glowbugs finds its font in share/mode13, also with the prefix moved"

# The launcher: the list, the version, one program's keys, an unknown name.
"$prefix/bin/mode13" >"$tmp/out" 2>&1 || fail "mode13 alone failed"
for p in "${programs[@]}"; do grep -q "^  $p" "$tmp/out" || fail "the list lacks $p"; done
[[ "$("$prefix/bin/mode13" --version)" =~ ^mode13\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version"
"$prefix/bin/mode13" puddle --keys >"$tmp/out" 2>&1 || fail "mode13 puddle --keys failed"
grep -q "^  Q/A, W/S, E/D   lower / raise the red, green, blue tint (0..3)$" "$tmp/out" ||
    fail "puddle --keys: $(cat "$tmp/out")"
"$prefix/bin/mode13" nothing >"$tmp/out" 2>&1
[[ $? -eq 2 ]] && grep -q 'no program called "nothing"' "$tmp/out" || fail "an unknown program"

# A headless cycle: one pass, each program ended by its Esc into its own
# --out directory.
"$prefix/bin/mode13" --cycle=0.02 --headless --out="$tmp/cycle" >"$tmp/out" 2>&1 </dev/null ||
    fail "the cycle failed: $(tail -3 "$tmp/out")"
for p in "${programs[@]}"; do [[ -f "$tmp/cycle/$p/text.txt" ]] || fail "the cycle did not run $p"; done
grep -q "Thanks for using the program!" "$tmp/cycle/fireworks/text.txt" || fail "fireworks in the cycle"
grep -q "Thank you for flying with us" "$tmp/cycle/voidglide/text.txt" ||
    fail "voidglide in the cycle: $(cat "$tmp/cycle/voidglide/text.txt")"
echo "the cycle ran the ${#programs[@]} programs, each to its own end"

# The completion, as bash loads it: programs first, then options.
(
    PATH="$prefix/bin:$PATH"
    source "$prefix/share/bash-completion/completions/mode13"
    COMP_WORDS=(mode13 fi)
    COMP_CWORD=1
    _mode13
    [[ "${COMPREPLY[*]}" == fireworks ]] || { echo "mode13 fi: ${COMPREPLY[*]}"; exit 1; }
    COMP_WORDS=(mode13 snow --ke)
    COMP_CWORD=2
    _mode13
    [[ "${COMPREPLY[*]}" == --keys ]] || { echo "mode13 snow --ke: ${COMPREPLY[*]}"; exit 1; }
) >"$tmp/log" 2>&1 || fail "the completion"

if [[ -e "$prefix/share/man/man6/mode13.6.gz" ]] && command -v man >/dev/null; then
    MANWIDTH=80 man -l "$prefix/share/man/man6/mode13.6.gz" >"$tmp/man" 2>"$tmp/log" ||
        fail "man -l failed"
    for section in NAME SYNOPSIS "THE PROGRAMS" KEYS OPTIONS "EXIT STATUS" FILES ENVIRONMENT; do
        grep -q "^$section" "$tmp/man" || fail "the manual page has no $section"
    done
    grep -q "Q/A, W/S, E/D  *lower / raise the red, green, blue tint" "$tmp/man" ||
        fail "the manual's key tables"
    echo "man -l renders mode13(6): $(wc -l <"$tmp/man") lines"
else
    echo "no manual page checked (scdoc or man missing)"
fi

# The Debian package.
if ! command -v cpack >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "SKIP: cpack or dpkg-deb is not installed (the installed suite passed)"
    exit 77
fi
mkdir "$tmp/pkg"
(cd "$tmp/pkg" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg") >"$tmp/log" 2>&1 ||
    fail "cpack failed"
debs=("$tmp"/pkg/mode13_*.deb)
deb="${debs[0]}"
[[ -f "$deb" ]] || fail "no mode13_*.deb made"
version="$("$prefix/bin/mode13" --version | cut -d' ' -f2)"
[[ "$(basename "$deb")" == "mode13_${version}_$(dpkg --print-architecture).deb" ]] ||
    fail "the package is called $(basename "$deb")"
[[ "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" == "mode13 $version" ]] ||
    fail "the package's control fields"
# The completion needs bash-completion to be loaded by bash.
[[ "$(dpkg-deb -f "$deb" Suggests)" == *bash-completion* ]] || fail "the package does not suggest bash-completion"
dpkg-deb -c "$deb" >"$tmp/list" || fail "dpkg-deb -c failed"
for f in "${want[@]}"; do grep -q " \./usr/$f$" "$tmp/list" || fail "the package lacks /usr/$f"; done
dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
"$tmp/root/usr/bin/mode13" fireworks 5 90 --headless --input="t2000 key Esc" --out="$tmp/pfw" \
    >"$tmp/out" 2>&1 </dev/null || fail "the packaged fireworks: $(cat "$tmp/out")"
grep -q "Fireworks: 5 / Particles: 90" "$tmp/out" || fail "the packaged fireworks said $(cat "$tmp/out")"
glowbugs_finds_its_font "$tmp/root/usr" "unpacked package"
# The desktop entries name the programs where the package puts them.
for p in "${programs[@]}"; do
    grep -qx "Exec=/usr/libexec/xscreensaver/mode13-$p --root" "$tmp/root/usr/share/applications/screensavers/mode13-$p.desktop" ||
        fail "the packaged entry of $p: $(grep Exec "$tmp/root/usr/share/applications/screensavers/mode13-$p.desktop")"
done
echo "$(basename "$deb"): $(grep -c '^-' "$tmp/list") files; unpacked, fireworks and glowbugs run"

# Hardened as a distribution builds: position-independent, relocations
# read-only and bound at start, the checked C library functions; stripped
# of symbols and of the sections a running program does not need.
for p in "${programs[@]}"; do
    elf="$tmp/root/usr/libexec/xscreensaver/mode13-$p"
    readelf -d "$elf" >"$tmp/dynamic" && readelf -lSW "$elf" >"$tmp/headers" || fail "readelf $p"
    grep -q 'FLAGS_1.*NOW.*PIE' "$tmp/dynamic" || fail "mode13-$p is not PIE with bind-now: $(grep FLAGS "$tmp/dynamic")"
    grep -q GNU_RELRO "$tmp/headers" || fail "mode13-$p has no read-only relocations"
    nm -D "$elf" | grep -q '__[a-z]*_chk' || fail "mode13-$p calls no checked (fortified) function"
    grep -qE ' \.(symtab|comment|debug_info) ' "$tmp/headers" && fail "mode13-$p is not stripped"
done
echo "the ${#programs[@]} packaged programs are PIE, bind-now, read-only after start, fortified and stripped"

if command -v lintian >/dev/null; then
    lintian --display-info --pedantic "$deb" >"$tmp/lintian" 2>&1
    grep -v '^running with root privileges' "$tmp/lintian" | sed 's/^/  /'
    grep -q '^[EW]:' "$tmp/lintian" && fail "lintian finds errors or warnings in the package"
    echo "lintian: no error, no warning ($(grep -c '^[IPX]:' "$tmp/lintian") other findings)"
else
    echo "lintian is not installed: the package is not linted"
fi
echo PASS
