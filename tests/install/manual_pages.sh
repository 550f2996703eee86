#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages as installed: mode13(6) and mode13-PROGRAM(6) for each
# program render with man -l, have their sections, and say word for word
# what their sources say: every key effect of the program's keys.txt, its
# README prose, every argument of its arguments.txt with range and default,
# every machine option of its --help, and every @WORD@ of the text (a
# template's substitution must eat none). man finds each page by name in
# the installed prefix, as the settings dialog's Documentation button asks
# for it (man:NAME, NAME the settings page's program).
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$here/../support/host.sh" || exit 1
host_need cmake man scdoc xmllint
fail() { echo "FAIL: $*"; exit 1; }

host_begin
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 || fail "cmake --install: $(tail -5 "$tmp/log")"
programs=(worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)

# render PAGE: the page as man shows it, one line a paragraph or table row
# at this width and without hyphenation, runs of blanks made one.
render() {
    MANWIDTH=250 MANROFFOPT=-rHY=0 MANPAGER=cat man -l "$1" 2>"$tmp/man.err" | sed 's/  */ /g; s/^ //'
    [[ ${PIPESTATUS[0]} -eq 0 && ! -s "$tmp/man.err" ]] || fail "man -l $1: $(cat "$tmp/man.err")"
}
# has TEXT: whether the rendered page holds TEXT, blanks made one.
has() {
    local want
    want="$(printf '%s' "$1" | tr -s ' \n' ' ')"
    tr '\n' ' ' <"$tmp/page" | sed 's/  */ /g' | grep -qF -- "$want"
}
# The @WORD@s of files, but for the templates' own @MODE13_...@ words.
at_words() {
    cat "$@" | grep -o '@[A-Za-z0-9_]*@' | grep -v '^@MODE13_[A-Z_]*@$' | sort -u
}
# The key effects of a keys.txt, as the page shows them (code quotes off).
effects() {
    grep '^|' "$1" | grep -v '^|[-|: ]*$' | tail -n +2 | awk -F' *[|] *' '{ print $3 }' | tr -d '`'
}

pages=0
for p in "" "${programs[@]}"; do
    name="mode13${p:+-$p}"
    page="$prefix/share/man/man6/$name.6.gz"
    [[ -f "$page" ]] || fail "not installed: $page"
    render "$page" >"$tmp/page"
    if [[ -z "$p" ]]; then
        sections=(NAME SYNOPSIS DESCRIPTION "THE PROGRAMS" KEYS OPTIONS "EXIT STATUS" FILES ENVIRONMENT "SEE ALSO")
        keys=()
        for q in "${programs[@]}"; do keys+=("$root/$q/keys.txt"); done
        sources=("$root/dist/man/mode13.6.scd.in")
        help="$("$bin/worms" --help)"
    else
        sections=(NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" "SEE ALSO")
        keys=("$root/$p/keys.txt")
        help="$("$bin/$p" --help)"
        sed -n "/^### $p\$/,/^#/p" "$root/README.md" | grep -v '^#' >"$tmp/section"
        sources=("$root/dist/man/mode13-program.6.scd.in" "$tmp/section" "$root/$p/keys.txt")
        [[ -f "$root/$p/arguments.txt" ]] && sources+=("$root/$p/arguments.txt")
        grep -q "^$name - " "$tmp/page" || fail "$name: its NAME line: $(grep -A1 '^NAME' "$tmp/page")"
        # The README's prose, word for word (code quotes and links off).
        prose="$(grep -v '^|' "$tmp/section" | tr -d '`' | sed 's/\[\([^]]*\)\]([^)]*)/\1/g')"
        has "$prose" || fail "$name lacks its README text"
        # Each argument with its range and default; each choice; each switch.
        if [[ -f "$root/$p/arguments.txt" ]]; then
            while read -r arg def low high label; do
                has "$arg ($low..$high, default $def) $label; by name --arg-$arg=VALUE." ||
                    fail "$name: argument $arg"
            done < <(grep -E '^[a-z0-9]+ -?[0-9]+ ' "$root/$p/arguments.txt")
            while IFS=' ' read -r choice label; do
                has "${choice#*.}: $label" || fail "$name: choice $choice"
            done < <(grep -E '^[a-z0-9]+\.-?[0-9]+ ' "$root/$p/arguments.txt")
            while read -r arg _ switch label; do
                has "$switch $label." || fail "$name: switch $switch"
            done < <(grep -E '^[a-z0-9]+ switch ' "$root/$p/arguments.txt")
        fi
    fi
    for s in "${sections[@]}"; do grep -qx "$s" "$tmp/page" || fail "$name has no section $s"; done
    for k in "${keys[@]}"; do
        while read -r effect; do
            has "$effect" || fail "$name lacks the key effect \"$effect\" of ${k#"$root/"}"
        done < <(effects "$k")
    done
    # Every machine option of --help, with its value's name (the head up to
    # a comma: its single-dash form follows).
    while read -r option; do
        grep -qxF -- "$option" "$tmp/page" || fail "$name lacks the option $option"
    done < <(printf '%s\n' "$help" | awk '/^  --/ { sub(/,$/, "", $1); print $1 }')
    printf '%s\n' "$help" >"$tmp/help"
    words=0
    while read -r word; do
        grep -qF -- "$word" "$tmp/page" || fail "$name lost $word of its sources"
        words=$((words + 1))
    done < <(at_words "${sources[@]}" "$tmp/help")
    pages=$((pages + 1))
    echo "$name(6): ${#sections[@]} sections, the key effects of ${#keys[@]} keys.txt, $words @WORD@s kept"
done

# man finds every page by name in the prefix, as the Documentation button
# of each settings page asks for it.
for xml in "$prefix"/share/xscreensaver/config/mode13-*.xml; do
    name="$(xmllint --xpath 'string(/screensaver/@name)' "$xml")"
    found="$(MANPATH="$prefix/share/man" man -w "$name" 2>&1)"
    [[ "$found" == "$prefix/share/man/man6/$name.6.gz" ]] || fail "man -w $name: $found"
    MANPATH="$prefix/share/man" MANPAGER=cat man "$name" 2>/dev/null | grep -q "^NAME" ||
        fail "man $name shows no page"
done
[[ "$(MANPATH="$prefix/share/man" man -w mode13 2>&1)" == "$prefix/share/man/man6/mode13.6.gz" ]] ||
    fail "man -w mode13"
echo "$pages pages; man finds each settings page's program and mode13 by name"
echo PASS
