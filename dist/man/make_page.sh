#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a manual page from what the tree already says once: a program's
# section of the README (its summary, command line and description), its
# keys.txt and arguments.txt, the machine's options from the built
# program's --help (dist/machine_options.sh) and the exit statuses of
# dist/man/exit-statuses.txt, filled into a scdoc template; then the page
# (scdoc) and the page compressed as Debian installs it.
#
#   make_page.sh program NAME EXECUTABLE ROOT OUT        mode13-NAME(6)
#   make_page.sh suite EXECUTABLE ROOT OUT PROGRAM...    mode13(6)
#
# OUT is the page's path (OUT.gz is written beside it); SCDOC names scdoc
# when it is not on PATH. A template's @MODE13_NAME@ words are replaced by
# the parts made here (dist/fill.sh), and nothing else is touched: any other
# @WORD@ of the text stays as it stands.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
kind="$1"
shift
if [[ $kind == program ]]; then
    name="$1" exe="$2" root="$3" out="$4"
    programs=("$name")
    template="$here/mode13-program.6.scd.in"
else
    name="" exe="$1" root="$2" out="$3"
    shift 3
    programs=("$@")
    template="$here/mode13.6.scd.in"
fi
parts="$(mktemp -d)"
trap 'rm -rf "$parts"' EXIT

# esc(s): s with scdoc's marks (\ * _) escaped; line(s): s as a line of
# text. For the awk programs below.
esc='
function esc(s,    out, i, c) {
    out = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        out = out ((c == "\\" || c == "*" || c == "_") ? "\\" c : c)
    }
    return out
}
# A line of text that begins with "-" is no list item.
function line(s) { return substr(s, 1, 1) == "-" ? "\\" s : s }'

# Markdown to scdoc: code spans in bold, links as their text, scdoc's own
# marks (\ * _) escaped. Prints each line it is given, converted.
to_scdoc() {
    awk "$esc"'
    {
        text = $0
        while (match(text, /\[[^]]*\]\([^)]*\)/)) {
            link = substr(text, RSTART, RLENGTH)
            sub(/\]\(.*/, "", link)
            text = substr(text, 1, RSTART - 1) substr(link, 2) substr(text, RSTART + RLENGTH)
        }
        gsub(/\\\|/, "|", text)
        out = ""
        n = split(text, spans, "`")
        for (i = 1; i <= n; i++) out = out (i > 1 ? "*" : "") esc(spans[i])
        print line(out)
    }'
}

# The cells of a program's row in the README's table of programs:
# program, what it shows, command line.
readme_row() {
    awk -F' \\| ' -v p="| \`$1\`" '$1 == p { print $2; print $3; exit }' "$root/README.md"
}

# The prose of a program's section of the README (its key table is made
# from keys.txt).
readme_section() {
    awk -v head="### $1" '
        $0 == head { inside = 1; next }
        inside && /^#/ { exit }
        inside && !/^\|/ { print }
    ' "$root/README.md" | awk 'NF { for (; blank > 0; blank--) print ""; print; started = 1; next }
                                started { blank++ }'
}

# A keys.txt table as a scdoc table, the heading row in bold; code quotes
# are dropped (a key is shown as it is typed).
keys_table() {
    awk "$esc"'
        !/^\|/ || /^\|[-|: ]*$/ { next }
        {
            row = $0
            sub(/^\| */, "", row); sub(/ *\|$/, "", row)
            split(row, cells, / *\| */)
            gsub(/`/, "", cells[1]); gsub(/`/, "", cells[2])
            if (!done) printf "|[ *%s*\n:< *%s*\n", esc(cells[1]), esc(cells[2])
            else printf "|  %s\n:  %s\n", esc(cells[1]), esc(cells[2])
            done = 1
        }' "$1"
}

# The program's own arguments from its arguments.txt: each number with its
# range and default, the choices of one, each switch.
arguments_list() {
    local file="$root/$1/arguments.txt"
    if [[ ! -f $file ]]; then
        echo "*mode13-$1* takes no arguments of its own."
        return
    fi
    awk "$esc"'
    /^#/ || NF == 0 { next }
    $2 == "switch" {
        label = $0; sub(/^[^ ]+ +switch +[^ ]+ +/, "", label)
        switches[++ns] = "*" esc($3) "*\n\t" esc(label) "."
        next
    }
    $1 ~ /\./ {
        split($1, nv, ".")
        label = $0; sub(/^[^ ]+ +/, "", label)
        choices[nv[1]] = choices[nv[1]] (choices[nv[1]] == "" ? "" : "; ") "*" nv[2] "*: " esc(label)
        next
    }
    {
        label = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +/, "", label)
        names[++n] = $1
        text[$1] = "_" esc($1) "_ (" $3 ".." $4 ", default " $2 ")\n\t" esc(label) \
                   "; by name *--arg-" esc($1) "=*_VALUE_."
    }
    END {
        if (n > 0) print "The program reads its numbers by position, in this order; by name (*--arg-*_NAME_), the ones before a named one take their defaults.\n"
        for (i = 1; i <= n; i++) {
            print text[names[i]]
            if (names[i] in choices) print "\t" choices[names[i]] "."
            print ""
        }
        for (i = 1; i <= ns; i++) print switches[i] "\n"
    }' "$file"
}

# The machine's options, as the program's --help gives them.
machine_options() {
    bash "$here/../machine_options.sh" "$exe" | awk -F'\t' "$esc"'
    {
        head = "*" esc($1) (($2 == "") ? "*" : "=*_" esc($2) "_")
        print head "\n\t" line(esc($5)) "\n"
    }'
}

# The exit statuses that hold for these programs, each status once.
exit_statuses() {
    awk -F'\t' -v only="$1" "$esc"'
    /^#/ || NF < 3 { next }
    {
        n = split($2, who, ",")
        take = 0; prefix = ""
        for (i = 1; i <= n; i++) {
            if (who[i] == "*" || who[i] == only || (who[i] == "mode13" && only == "")) take = 1
            else if (only == "") { take = 1; prefix = $2 ": "; gsub(/,/, ", ", prefix) }
        }
        if (!take) next
        $3 = esc($3)
        if (!($1 in text)) order[++count] = $1
        text[$1] = text[$1] (text[$1] == "" ? "" : "\n\n\t") line(prefix $3)
    }
    END { for (i = 1; i <= count; i++) print "*" order[i] "*\n\t" text[order[i]] "\n" }
    ' "$here/exit-statuses.txt"
}

# The parts of the page, one file each, named as the template's words.
if [[ $kind == program ]]; then
    mapfile -t row < <(readme_row "$name")
    [[ ${#row[@]} -eq 2 ]] || { echo "make_page.sh: no row for $name in the README's programs" >&2; exit 1; }
    printf '%s\n' "$name" >"$parts/MODE13_PROGRAM"
    printf '%s\n' "${row[0]}" | to_scdoc >"$parts/MODE13_SUMMARY"
    # The command line without the program's name, as the README writes it
    # (and a space after it, when there is one, before what follows).
    synopsis="$(printf '%s\n' "${row[1]}" | sed -e 's/^`[^ `]*//' -e 's/`.*//' -e 's/^ *//')"
    printf '%s\n' "$synopsis" | to_scdoc | sed 's/.$/& /' >"$parts/MODE13_SYNOPSIS"
    readme_section "$name" | to_scdoc >"$parts/MODE13_DESCRIPTION"
    arguments_list "$name" >"$parts/MODE13_ARGUMENTS"
    keys_table "$root/$name/keys.txt" >"$parts/MODE13_KEYS"
    exit_statuses "$name" >"$parts/MODE13_EXIT_STATUS"
else
    : >"$parts/MODE13_KEYS"
    for p in "${programs[@]}"; do
        printf '## %s\n\n' "$p" >>"$parts/MODE13_KEYS"
        keys_table "$root/$p/keys.txt" >>"$parts/MODE13_KEYS"
        printf '\n' >>"$parts/MODE13_KEYS"
    done
    exit_statuses "" >"$parts/MODE13_EXIT_STATUS"
    # The other pages, one a program.
    printf '*mode13-%s*(6), ' "${programs[@]}" | sed 's/, $/\n/' >"$parts/MODE13_PAGES"
fi
machine_options >"$parts/MODE13_MACHINE_OPTIONS"

bash "$here/../fill.sh" "$template" "$parts" >"$out.scd"

# The page's date is the release's, from the changelog, so that a build
# makes the same page on any day.
release="$(sed -n 's/^ -- .*  //p' "$here/../debian/changelog" | head -1)"
SOURCE_DATE_EPOCH="$(date -d "$release" +%s)" "${SCDOC:-scdoc}" <"$out.scd" >"$out.tmp"
mv "$out.tmp" "$out"
gzip -9n -c "$out" >"$out.gz"
