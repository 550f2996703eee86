#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop's view of the installed suite: desktop-file-validate passes
# every desktop entry; each program's entry in applications/screensavers has
# the form of the screen saver's own (the same keys, in their order) and
# names, describes and starts the program as its settings page and its
# install do; the launcher's entry starts a full-screen cycle with our icon,
# which is there in every size (PNG files of their directory's size, the
# corners clear, the picture lit; the SVG drawing the same picture); the
# AppStream metainfo passes appstreamcli validate and names that entry.
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/host.sh" || exit 1
host_need cmake desktop-file-validate appstreamcli xmllint identify convert
fail() { echo "FAIL: $*"; exit 1; }

host_begin
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 || fail "cmake --install: $(tail -5 "$tmp/log")"
programs=(worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)
apps="$prefix/share/applications"

# validate ENTRY: desktop-file-validate finds nothing worse than a hint.
validate() {
    desktop-file-validate "$1" >"$tmp/validate" 2>&1 || fail "desktop-file-validate $1: $(cat "$tmp/validate")"
    grep -vq ': hint: ' "$tmp/validate" && grep -v ': hint: ' "$tmp/validate" | grep -q . &&
        fail "desktop-file-validate $1: $(cat "$tmp/validate")"
    return 0
}
# key FILE KEY: the value of KEY in the entry.
key() { sed -n "s/^$2=//p" "$1"; }
# keys FILE: the entry's keys in their order.
keys() { grep -o '^[A-Za-z]*=' "$1" | tr -d = | tr '\n' ' '; }

# The stock entries' form, where the screen saver's data is installed.
stock=(/usr/share/applications/screensavers/*.desktop)
for p in "${programs[@]}"; do
    entry="$apps/screensavers/mode13-$p.desktop"
    [[ -f "$entry" ]] || fail "no desktop entry for $p"
    validate "$entry"
    page="$prefix/share/xscreensaver/config/mode13-$p.xml"
    [[ "$(key "$entry" Name)" == "$(xmllint --xpath 'string(/screensaver/@_label)' "$page")" ]] ||
        fail "$p: Name is not the settings page's label"
    first="$(xmllint --xpath 'string(/screensaver/_description)' "$page" | sed '/./,$!d' | sed '/^$/q' | tr '\n' ' ' | sed 's/ *$//')"
    [[ "$(key "$entry" Comment)" == "$first" ]] || fail "$p: Comment \"$(key "$entry" Comment)\" is not \"$first\""
    [[ "$(key "$entry" Exec)" == "$prefix/libexec/xscreensaver/mode13-$p --root" ]] || fail "$p: Exec=$(key "$entry" Exec)"
    [[ -x "$(key "$entry" TryExec)" ]] || fail "$p: TryExec=$(key "$entry" TryExec) is no program"
    [[ "$(key "$entry" Categories) $(key "$entry" OnlyShowIn)" == "Screensaver; MATE;" ]] ||
        fail "$p: not listed as the screen saver's hacks are"
    if [[ -e "${stock[0]}" ]]; then
        [[ "$(keys "$entry")" == "$(keys "${stock[0]}")" ]] ||
            fail "$p: keys $(keys "$entry"), the screen saver's: $(keys "${stock[0]}")"
    fi
done
echo "${#programs[@]} screen-saver entries valid, each its page's name and text, starting the installed program"

launchers=("$apps"/*.desktop)
[[ ${#launchers[@]} -eq 1 ]] || fail "not one launcher entry: ${launchers[*]}"
launcher="${launchers[0]}"
validate "$launcher"
[[ "$(key "$launcher" Exec)" == "mode13 --cycle --fullscreen" ]] || fail "the launcher runs $(key "$launcher" Exec)"
[[ -x "$prefix/bin/$(key "$launcher" TryExec)" ]] || fail "the launcher's TryExec is not installed"
icon="$(key "$launcher" Icon)"
[[ "$icon" == mode13 ]] || fail "the launcher's icon is $icon"

# The icon in every size of the hicolor theme that we ship.
sizes=0
for png in "$prefix"/share/icons/hicolor/*x*/apps/"$icon".png; do
    size="$(basename "$(dirname "$(dirname "$png")")")"
    [[ "$(identify -format '%wx%h' "$png")" == "$size" ]] || fail "$png is $(identify -format '%wx%h' "$png")"
    # Clear corners, a lit picture: more than 2 % of its pixels brighter
    # than the bezel.
    corner="$(convert "$png" -format '%[fx:p{0,0}.a]' info:)"
    lit="$(convert "$png" -alpha off -colorspace gray -threshold 30% -format '%[fx:mean]' info:)"
    awk "BEGIN { exit !($corner < 0.5 && $lit > 0.02) }" || fail "$png: corner alpha $corner, lit share $lit"
    sizes=$((sizes + 1))
done
[[ $sizes -ge 6 ]] || fail "the icon in $sizes sizes"
svg="$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
xmllint --noout "$svg" || fail "the SVG icon is not well-formed"
if command -v rsvg-convert >/dev/null; then
    rsvg-convert -w 256 -h 256 "$svg" -o "$tmp/svg.png" || fail "rsvg-convert cannot draw the SVG icon"
    # The same picture as the PNG of 256: the mean difference of their
    # pixels under 3 %.
    diff="$(convert "$tmp/svg.png" "$prefix/share/icons/hicolor/256x256/apps/$icon.png" -alpha off \
        -compose difference -composite -colorspace gray -format '%[fx:mean]' info:)"
    awk "BEGIN { exit !($diff < 0.03) }" || fail "the SVG icon draws another picture (difference $diff)"
    echo "the icon: $sizes PNG sizes and an SVG that draws the same picture (difference $diff)"
else
    echo "the icon: $sizes PNG sizes and a well-formed SVG (no rsvg-convert to draw it)"
fi

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 ]] || fail "not one metainfo file: ${metainfo[*]}"
appstreamcli validate --no-net --pedantic "${metainfo[0]}" >"$tmp/appstream" 2>&1 ||
    fail "appstreamcli validate: $(cat "$tmp/appstream")"
[[ "$(xmllint --xpath 'string(/component/launchable)' "${metainfo[0]}")" == "$(basename "$launcher")" ]] ||
    fail "the metainfo launches $(xmllint --xpath 'string(/component/launchable)' "${metainfo[0]}")"
[[ "$(basename "${metainfo[0]}" .metainfo.xml).desktop" == "$(basename "$launcher")" ]] ||
    fail "the metainfo and the launcher's entry are named apart"
echo "$(basename "${metainfo[0]}"): $(tail -1 "$tmp/appstream")"
echo PASS
