#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The machine's options as a program's --help lists them, one a line for the
# build steps that write them elsewhere (the manual pages, the shells'
# completions), so that they are spelled only in the program:
#
#   NAME <tab> ARG <tab> CHOICES <tab> FILES <tab> TEXT
#
# NAME is the option (--fit), ARG what its help calls the value (MODE; empty
# for an option without one), CHOICES the words the value can be, as the
# help names them (fit integer stretch, or max of X|max; a word ending in
# ":" begins a value, sine:HZ; "list" means that PROGRAM NAME=list prints
# more, one a line, in its first column), FILES "file" or "dir" where the
# value can be a path, else "-", and TEXT the help's lines joined, with the
# option's single-dash form, where it has one, at its end: "(also -fps)".
#
#   machine_options.sh PROGRAM_EXECUTABLE
set -euo pipefail
help="$("$1" --help)"
awk '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
# The words of a help text that a value can be. The text lists them as
# "a, b or c", after an introduction that ends in ": ", each perhaps with
# its explanation in parentheses; "(list: ...)" says that the value list
# names more.
function choices_of(arg, text,    t, words, pieces, n, i, p, start, shut, inner) {
    words = ""
    # The words of a value written as alternatives (X|max, fit|integer).
    if (index(arg, "|")) {
        n = split(arg, pieces, "|")
        for (i = 1; i <= n; i++) if (pieces[i] ~ /^[a-z][a-z0-9-]*$/) words = words " " pieces[i]
        return trim(words)
    }
    t = text
    while ((start = index(t, "(")) > 0) {
        shut = index(substr(t, start), ")")
        if (shut == 0) break
        inner = substr(t, start + 1, shut - 2)
        if (inner ~ /^list: /) extra = " list"
        t = substr(t, 1, start - 1) substr(t, start + shut)
    }
    if ((i = index(t, ": ")) > 0) t = substr(t, i + 2)
    gsub(/ or /, ", ", t)
    n = split(t, pieces, ",")
    single = 0
    for (i = 1; i <= n; i++) {
        p = trim(pieces[i])
        if (p ~ /^[a-z][a-z0-9-]*$/) { words = words " " p; single++ }
        else if (p ~ /^[a-z]+:[A-Z]/) { sub(/:.*/, ":", p); words = words " " p }
        else if (p ~ /FILE/) files_in_text = 1
    }
    if (single < 2) return ""
    return trim(words extra)
}
function flush(    eq, name, arg, choices, files) {
    if (head == "") return
    eq = index(head, "=")
    name = eq ? substr(head, 1, eq - 1) : head
    arg = eq ? substr(head, eq + 1) : ""
    extra = ""; files_in_text = 0
    choices = arg == "" ? "" : choices_of(arg, text)
    if (alias != "") text = text " (also " alias ")"
    files = "-"
    if (arg ~ /FILE/ || (choices != "" && files_in_text)) files = "file"
    else if (arg == "DIR") files = "dir"
    printf "%s\t%s\t%s\t%s\t%s\n", name, arg, choices, files, text
    head = ""
}
/^  --/ {
    flush()
    line = trim($0)
    # The head runs up to two blanks: the option, and after ", " its
    # single-dash form (--window-id=XID, -window-id XID).
    head = line; sub(/  .*/, "", head)
    text = trim(substr(line, length(head) + 1))
    alias = ""
    if ((comma = index(head, ", ")) > 0) {
        alias = substr(head, comma + 2)
        head = substr(head, 1, comma - 1)
    }
    next
}
/^   / && head != "" { text = text " " trim($0); next }
{ flush() }
END { flush() }
' <<<"$help"
