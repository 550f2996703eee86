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
# each line's fields as they are); an option named with a placeholder
# (--arg-NAME) is left to the user.
bash "$here/../machine_options.sh" "$exe" |
    awk -F'\t' -v OFS='\t' '$1 !~ /[A-Z]/ { for (i = 1; i <= NF; i++) if ($i == "") $i = "-"; print }' \
        >"$parts/machine"

# What an option does in a few words: its help up to a ";", without the
# parenthesised asides.
short() {
    awk '{ t = $0; while (gsub(/\([^()]*\)/, "", t)); sub(/;.*/, "", t); gsub(/  +/, " ", t)
           gsub(/ ,/, ",", t); sub(/ +$/, "", t); print t }'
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

# zsh: _describe's NAME:WHAT pairs and _arguments' specifications.
quote_zsh() { sed "s/'/'\\\\''/g"; }
while IFS=$'\t' read -r name what; do
    printf "  '%s:%s'\n" "${name//:/\\:}" "$(quote_zsh <<<"$what")"
done <"$parts/programs" >"$parts/MODE13_ZSH_PROGRAMS"
while IFS=$'\t' read -r name value what; do
    printf "  '%s:%s'\n" "$name" "$(quote_zsh <<<"$what")"
done <"$parts/launcher" >"$parts/MODE13_ZSH_LAUNCHER"
while IFS=$'\t' read -r name arg choices files text; do
    what="$(printf '%s\n' "$text" | short | tr '[]' '()' | quote_zsh)"
    if [[ "$arg" == - ]]; then
        spec="$name[$what]"
    elif [[ "$choices" == *list* ]]; then
        spec="$name=[$what]:$arg:{_mode13_listed $name ${choices//:/\\:}}"
    elif [[ "$choices" != - ]]; then
        spec="$name=[$what]:$arg:($choices)"
    elif [[ "$files" == dir ]]; then
        spec="$name=[$what]:$arg:_files -/"
    elif [[ "$files" == file ]]; then
        spec="$name=[$what]:$arg:_files"
    else
        spec="$name=[$what]:$arg: "
    fi
    printf "    '%s' \\\\\n" "$spec"
done <"$parts/machine" >"$parts/MODE13_ZSH_SPECS"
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
    while IFS=$'\t' read -r name arg choices files text; do
        long="${name#--}"
        what="$(printf '%s\n' "$text" | short | quote_fish)"
        if [[ "$arg" == - ]]; then
            flags=""
        elif [[ "$choices" == *list* ]]; then
            flags="-r -F -a '(__mode13_listed $name) $choices'"
        elif [[ "$choices" != - ]]; then
            flags="-x -a '$choices'"
        elif [[ "$files" == dir ]]; then
            flags="-x -a '(__fish_complete_directories)'"
        elif [[ "$files" == file ]]; then
            flags="-r -F"
        else
            flags="-x"
        fi
        printf "complete -c mode13 -n 'not __fish_is_first_arg' -l %s %s -d '%s'\n" "$long" "$flags" "$what"
    done <"$parts/machine"
} >"$parts/MODE13_FISH_COMPLETIONS"
bash "$here/../fill.sh" "$here/mode13.fish.in" "$parts" >"$out/mode13.fish"
