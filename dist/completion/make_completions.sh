#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shells' completions of mode13, for bash, zsh and fish, made at build
# time from one source each: the programs and the launcher's own options
# from the launcher's usage (mode13 --help), the machine's options, their
# values' choices and which take a path from a program's --help (through
# dist/machine_options.sh). Only the templates' logic is the shells' own.
#
#   make_completions.sh LAUNCHER PROGRAM_EXECUTABLE OUTDIR
#
# writes OUTDIR/mode13 (bash), OUTDIR/_mode13 (zsh), OUTDIR/mode13.fish.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
launcher="$1" exe="$2" out="$3"
parts="$(mktemp -d)"
trap 'rm -rf "$parts"' EXIT
mkdir -p "$out"

usage="$(bash "$launcher" --help)"
# Each program and what it shows: the usage's lines "  NAME ...  WHAT".
awk '/^  [a-z0-9]+( |$)/ { name = $1; what = $0; sub(/.*  /, "", what); print name "\t" what }' \
    <<<"$usage" >"$parts/programs"
# The launcher's options: its lines "mode13 --NAME[=VALUE] [...]", and what
# each does (after the line, or on the lines below it).
awk '
function flush() { if (name != "") print name "\t" value "\t" what; name = "" }
/^(usage:)? *mode13 --/ {
    flush()
    line = $0; sub(/^(usage:)? *mode13 /, "", line)
    head = line; sub(/ .*/, "", head)
    name = head; sub(/[[=].*/, "", name)
    value = head ~ /\[=/ ? "optional" : (line ~ /^[^ ]+ +\[?[A-Z]+\]?( |$)/ ? "word" : "")
    what = ""
    if (match(line, /   +[^ ]/)) what = substr(line, RSTART + RLENGTH - 1)
    if (value == "") value = "-"
    next
}
name != "" && /^                    +[^ ]/ { t = $0; sub(/^ +/, "", t); what = what (what == "" ? "" : " ") t; next }
{ flush() }
END { flush() }' <<<"$usage" >"$parts/launcher"
# The machine's options, an empty field as "-" (so that the shell reads
# each line's fields as they are), each line ending in the kind of value the
# option takes, which is what the shells' syntaxes below tell apart: none,
# listed (choices, and what the program lists), choices, dir, file or any.
# An option named with a placeholder (--arg-NAME) is left to the user.
bash "$here/../machine_options.sh" "$exe" |
    awk -F'\t' -v OFS='\t' '$1 !~ /[A-Z]/ {
        for (i = 1; i <= NF; i++) if ($i == "") $i = "-"
        kind = $2 == "-" ? "none" : $3 ~ /(^| )list( |$)/ ? "listed" : $3 != "-" ? "choices" : \
               $4 != "-" ? $4 : "any"
        print $0, kind
    }' >"$parts/machine"

# What an option does in a few words: its help up to a ";", without the
# parenthesised asides.
short() {
    awk '{ t = $0; while (gsub(/\([^()]*\)/, "", t)); sub(/;.*/, "", t); gsub(/  +/, " ", t)
           gsub(/ ,/, ",", t); sub(/ +$/, "", t); print t }'
}

# machine_forms FORMS QUOTE BEFORE [AFTER]: a line for each machine option,
# BEFORE, the form that FORMS (an array by kind of value) gives its kind,
# AFTER; in them @N is the option, @L its name without the dashes, @A what
# its value is called, @C its choices (@E with the colons escaped) and @W
# what it does in a few words, quoted by the QUOTE function.
machine_forms() {
    local -n forms="$1"
    local quote="$2" before="$3" after="${4:-}" name arg choices text kind what line
    while IFS=$'\t' read -r name arg choices _ text kind; do
        what="$(printf '%s\n' "$text" | short | "$quote")"
        line="$before${forms[$kind]}$after"
        line="${line//@W/$what}"
        line="${line//@E/${choices//:/\\:}}"
        line="${line//@C/$choices}"
        line="${line//@A/$arg}"
        line="${line//@L/${name#--}}"
        printf '%s\n' "${line//@N/$name}"
    done <"$parts/machine"
}

# bash
awk -F'\t' '{ printf "%s%s", (NR > 1 ? " " : ""), $1 } END { print "" }' "$parts/programs" >"$parts/MODE13_PROGRAMS"
awk -F'\t' '{ printf "%s%s%s", (NR > 1 ? " " : ""), $1, ($2 == "optional" ? " " $1 "=" : "") } END { print "" }' \
    "$parts/launcher" >"$parts/MODE13_LAUNCHER_OPTIONS"
awk -F'\t' '$2 == "word" { printf "%s%s", (n++ ? " " : ""), $1 } END { print "" }' "$parts/launcher" \
    >"$parts/MODE13_LAUNCHER_FILE_OPTIONS"
awk -F'\t' '{ printf "%s%s%s", (NR > 1 ? " " : ""), $1, ($2 == "-" ? "" : "=") } END { print "" }' \
    "$parts/machine" >"$parts/MODE13_MACHINE_OPTIONS"
awk -F'\t' '$3 != "-" { printf "%s[%s]=\"%s\"", (n++ ? " " : ""), $1, $3 } END { print "" }' "$parts/machine" \
    >"$parts/MODE13_CHOICES"
awk -F'\t' '$4 != "-" { printf "%s[%s]=%s", (n++ ? " " : ""), $1, $4 } END { print "" }' "$parts/machine" \
    >"$parts/MODE13_PATHS"
bash "$here/../fill.sh" "$here/mode13.bash.in" "$parts" >"$out/mode13"

# zsh: _describe's NAME:WHAT pairs and _arguments' option descriptions.
# In single quotes, and no brackets (which end an _arguments description).
quote_zsh() { tr '[]' '()' | sed "s/'/'\\\\''/g"; }
while IFS=$'\t' read -r name what; do
    printf "  '%s:%s'\n" "${name//:/\\:}" "$(quote_zsh <<<"$what")"
done <"$parts/programs" >"$parts/MODE13_ZSH_PROGRAMS"
while IFS=$'\t' read -r name value what; do
    printf "  '%s:%s'\n" "$name" "$(quote_zsh <<<"$what")"
done <"$parts/launcher" >"$parts/MODE13_ZSH_LAUNCHER"
declare -A zsh_forms=(
    [none]="'@N[@W]' \\"
    [listed]="'@N=[@W]:@A:{_mode13_listed @N @E}' \\"
    [choices]="'@N=[@W]:@A:(@C)' \\"
    [dir]="'@N=[@W]:@A:_files -/' \\"
    [file]="'@N=[@W]:@A:_files' \\"
    [any]="'@N=[@W]:@A: ' \\")
machine_forms zsh_forms quote_zsh "    " >"$parts/MODE13_ZSH_OPTIONS"
bash "$here/../fill.sh" "$here/_mode13.zsh.in" "$parts" >"$out/_mode13"

# fish: one complete line an item.
quote_fish() { sed "s/\\\\/\\\\\\\\/g; s/'/\\\\'/g"; }
{
    while IFS=$'\t' read -r name what; do
        printf "complete -c mode13 -n __fish_is_first_arg -f -a %s -d '%s'\n" "$name" "$(quote_fish <<<"$what")"
    done <"$parts/programs"
    while IFS=$'\t' read -r name value what; do
        long="${name#--}"
        case "$value" in
            word) flags="-r -F" ;;
            *) flags="-f" ;;
        esac
        printf "complete -c mode13 -n __fish_is_first_arg -l %s %s -d '%s'\n" "$long" "$flags" "$(quote_fish <<<"$what")"
    done <"$parts/launcher"
    declare -A fish_forms=(
        [none]="@L"
        [listed]="@L -r -F -a '(__mode13_listed @N) @C'"
        [choices]="@L -x -a '@C'"
        [dir]="@L -x -a '(__fish_complete_directories)'"
        [file]="@L -r -F"
        [any]="@L -x")
    machine_forms fish_forms quote_fish "complete -c mode13 -n 'not __fish_is_first_arg' -l " " -d '@W'"
} >"$parts/MODE13_FISH_COMPLETIONS"
bash "$here/../fill.sh" "$here/mode13.fish.in" "$parts" >"$out/mode13.fish"
