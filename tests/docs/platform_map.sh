#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# platform/README.md maps every file of platform/: each file has a line in
# the block under its folder's heading ("### platform/DIR/"), and every
# platform file or folder a README under platform/ names is there.
#
# The map's lines begin with the file's name; "vga.h/.cpp" stands for
# vga.h and vga.cpp. Elsewhere a path that begins with a platform folder
# (machine/, devices/, output/, hosts/, or platform/ itself) is taken from
# platform/, and a bare file name (pc.h, display.cpp) from the folder of the
# README or of the map's block, else from platform/.
#
# The files are those git tracks, or, outside a git work tree, those found.
# The check first shows on small trees of its own that it catches each
# fault, then runs on this tree.
#
#   tests/docs/platform_map.sh [ROOT]    ROOT: the source tree (default: ours)
set -u

here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "${1:-$here/../..}" && pwd -P)

# The files of ROOT/platform, one a line, relative to ROOT.
platform_files() {
    local r=$1
    if command -v git >/dev/null && [ "$(git -C "$r" rev-parse --show-toplevel 2>/dev/null)" = "$r" ]; then
        git -C "$r" ls-files platform
    else
        (cd "$r" && find platform -type f)
    fi | LC_ALL=C sort -u
}

# What the READMEs name, one a line: "map FILE:LINE TOKEN DIR" for a line
# of the map, "name FILE:LINE TOKEN DIR" for a name anywhere else; DIR is
# the folder a bare name is taken from.
readme_names() {
    local r=$1 readme
    while IFS= read -r readme; do
        awk -v file="$readme" -v base="$(dirname "$readme")/" '
            function names(text, dir,   n, i, words, w) {
                gsub(/[^A-Za-z0-9_.\/-]+/, " ", text)
                n = split(text, words, " ")
                for (i = 1; i <= n; ++i) {
                    w = words[i]
                    sub(/\.+$/, "", w)
                    if (w != "") print "name", file ":" FNR, w, dir
                }
            }
            /^## / { folder = "" }
            /^### / {
                folder = ""
                if (file == "platform/README.md" && match($0, /platform(\/[A-Za-z0-9_.-]+)*\//))
                    folder = substr($0, RSTART, RLENGTH)
            }
            /^```/ { block = !block; next }
            block && folder != "" {
                if ($0 ~ /^[^ \t]/) {
                    print "map", file ":" FNR, $1, folder
                    rest = $0
                    sub(/^[^ \t]+/, "", rest)
                    names(rest, folder)
                } else {
                    names($0, folder)
                }
                next
            }
            { names($0, base) }
        ' "$r/$readme"
    done < <(platform_files "$r" | grep -E '(^|/)README\.md$')
}

# The paths a token stands for: "dir/vga.h/.cpp" is dir/vga.h and dir/vga.cpp.
expand() {
    local t=$1 head dir stem ext
    head=${t%%/.*}
    echo "$head"
    [ "$head" = "$t" ] && return
    case $head in */*) dir=${head%/*}/ ;; *) dir= ;; esac
    stem=${head##*/}
    stem=${stem%%.*}
    local rest=${t#*/.}
    for ext in ${rest//\/./ }; do echo "$dir$stem.$ext"; done
}

# Prints each fault of the map of ROOT; fails when there is one.
check_tree() {
    local r=$1 files dirs mapped faults=0 kind where token dir path
    files=$(platform_files "$r")
    # Every folder a file is in, "platform/hosts/" and the like.
    dirs=$(awk -F/ '{ p = ""; for (i = 1; i < NF; ++i) { p = p $i "/"; print p } }' <<<"$files" | LC_ALL=C sort -u)
    mapped=""
    while read -r kind where token dir; do
        if [ "$kind" = map ]; then
            while IFS= read -r path; do
                mapped+="$dir$path"$'\n'
                if ! grep -qxF -- "$dir$path" <<<"$files"; then
                    echo "$where: names $dir$path, which is not in platform/"
                    faults=1
                fi
            done < <(expand "$token")
            continue
        fi
        # Any other name: a platform path, or a bare file name.
        case $token in
            platform/* | machine/* | devices/* | output/* | hosts/*)
                [ "${token#platform/}" = "$token" ] && token="platform/$token"
                while IFS= read -r path; do
                    if ! grep -qxF -- "$path" <<<"$files" && ! grep -qxF -- "${path%/}/" <<<"$dirs"; then
                        echo "$where: names $path, which is not in platform/"
                        faults=1
                    fi
                done < <(expand "$token")
                ;;
            [A-Za-z0-9_]*)
                local bare=${token%%/.*}
                case $bare in */*) continue ;; esac
                [[ $bare =~ \.(h|cpp|in|cmake|mjs|js|css|html|syms|map)$ ]] || continue
                while IFS= read -r path; do
                    if ! grep -qxF -- "$dir$path" <<<"$files" && ! grep -qxF -- "platform/$path" <<<"$files"; then
                        echo "$where: names $dir$path, which is not in platform/"
                        faults=1
                    fi
                done < <(expand "$token")
                ;;
        esac
    done < <(readme_names "$r")
    while IFS= read -r path; do
        if ! grep -qxF -- "$path" <<<"$mapped"; then
            echo "platform/README.md: no line for $path in the map"
            faults=1
        fi
    done <<<"$files"
    return $faults
}

# ------------------------------------------------------- the check's own faults

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT

make_base() {
    local t=$1
    mkdir -p "$t/platform/devices" "$t/platform/hosts/term"
    touch "$t/platform/CMakeLists.txt" "$t/platform/pc.h" "$t/platform/devices/vga.h" \
        "$t/platform/devices/vga.cpp" "$t/platform/hosts/host.h" "$t/platform/hosts/term/display.cpp"
    cat >"$t/platform/README.md" <<'EOF'
# platform/

The door is `pc.h`; behind it `devices/` and `hosts/`.

## The map

### platform/

```
CMakeLists.txt   builds it
README.md        this map
pc.h             the door
```

### platform/devices/

```
vga.h/.cpp       video memory behind pc.h
```

### platform/hosts/

```
host.h           the host's interface
```

### platform/hosts/term/

```
README.md        the terminal in detail
display.cpp      the picture's display (hosts/host.h)
```

## A pixel

put_pixel -> devices/vga.h/.cpp -> hosts/term/display.cpp (hosts/term/README.md).
EOF
    echo "display.cpp draws the frame." >"$t/platform/hosts/term/README.md"
}

# what the case does to the base tree | what the check says ("" : nothing, it passes)
cases=(
    ":|"
    "touch platform/devices/dac.cpp|platform/README.md: no line for platform/devices/dac.cpp in the map"
    "mkdir platform/output && touch platform/output/frame.h|no line for platform/output/frame.h in the map"
    "touch platform/devices/vga.cpp.in|no line for platform/devices/vga.cpp.in in the map"
    "rm platform/devices/vga.cpp|platform/README.md:18: names platform/devices/vga.cpp, which is not in platform/"
    "rm platform/hosts/host.h|platform/README.md:24: names platform/hosts/host.h, which is not"
    "echo 'See devices/palette.cpp.' >>platform/README.md|names platform/devices/palette.cpp, which is not"
    "echo 'Sound is in hosts/sound/.' >>platform/README.md|names platform/hosts/sound/, which is not"
    "sed -i 's/(hosts.host.h)/(term.h)/' platform/README.md|platform/README.md:31: names platform/hosts/term/term.h, which is not"
    "echo 'output.cpp sends it.' >>platform/hosts/term/README.md|platform/hosts/term/README.md:2: names platform/hosts/term/output.cpp, which is not"
)

failed=0
for case in "${cases[@]}"; do
    change=${case%%|*}
    expected=${case#*|}
    tree="$fixture/tree"
    rm -rf "$tree"
    make_base "$tree"
    (cd "$tree" && eval "$change")
    said=$(check_tree "$tree")
    status=$?
    if [ -z "$expected" ]; then
        if [ $status -ne 0 ] || [ -n "$said" ]; then
            echo "FAIL: after '$change' the check should pass, and said:"
            echo "$said"
            failed=1
        fi
    elif [ $status -eq 0 ] || ! grep -qF -- "$expected" <<<"$said"; then
        echo "FAIL: after '$change' the check should say '$expected'; it said (status $status):"
        echo "$said"
        failed=1
    fi
done
[ $failed -eq 0 ] || exit 1

# ------------------------------------------------------------------ this tree

if ! check_tree "$root"; then
    echo "FAIL: platform/README.md and the files of platform/ disagree (above)"
    exit 1
fi
echo "platform/README.md maps every file of platform/"
