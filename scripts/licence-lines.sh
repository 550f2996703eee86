#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file says its licence in one line near its top:
#   scripts/licence-lines.sh          lists the files without it (status 1 if any)
#   scripts/licence-lines.sh --add    writes it into them, in each file's own
#                                     comment form, after a #!, <?xml or
#                                     doctype line or a manual page's title
# Data (program data, sounds, fonts, seeds, JSON) and the licence's own
# texts are left as they are.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tag="SPDX-License-Identifier: MIT"
add=0
[[ "${1:-}" == "--add" ]] && add=1

# The comment line of a file, or nothing for a file that carries none.
comment_for() {
    local path="$1" base="${1##*/}" name
    name="${base%.in}"
    case "$base" in
        play | check | run | CMakeLists.txt | mode13.in) echo "# $tag"; return ;;
    esac
    case "$path" in
        tests/install/*.xscreensaver) return ;;
    esac
    case "$name" in
        *.cpp | *.h | *.c | *.js | *.mjs) echo "// $tag" ;;
        *.sh | *.bash | *.zsh | *.fish | *.cmake | *.syms | *.info | *.desktop) echo "# $tag" ;;
        *.css | *.map) echo "/* $tag */" ;;
        *.html | *.xml | *.dtd) echo "<!-- $tag -->" ;;
        *.scd) echo "; $tag" ;;
    esac
}

missing=0
while IFS= read -r f; do
    [[ -f "$f" ]] || continue
    c="$(comment_for "$f")"
    [[ -n "$c" ]] || continue
    head -n 4 "$f" | grep -qF "$tag" && continue
    if ((add)); then
        first="$(head -n 1 "$f")"
        # A manual page's first line is its title; a script's, its #!; an
        # XML or HTML file's, its declaration.
        case "$first" in
            '#!'* | '<?xml'* | '<!DOCTYPE'* | '<!doctype'*) at=1 ;;
            *) [[ "$f" == *.scd.in ]] && at=1 || at=0 ;;
        esac
        if ((at)); then
            { printf '%s\n%s\n' "$first" "$c"; tail -n +2 "$f"; } >"$f.licence"
        else
            { printf '%s\n' "$c"; cat "$f"; } >"$f.licence"
        fi
        chmod --reference="$f" "$f.licence"
        mv "$f.licence" "$f"
    else
        echo "$f"
        missing=1
    fi
done < <(git ls-files 2>/dev/null ||
    find . -type f -not -path './build/*' -not -path './.git/*' -not -path '*/node_modules/*' | sed 's|^\./||')
if ((!add && missing)); then
    echo "licence-lines: the files above lack \"$tag\" (scripts/licence-lines.sh --add writes it)" >&2
    exit 1
fi
exit 0
