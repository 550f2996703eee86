#!/usr/bin/env bash
# The screen saver's settings pages (dist/xscreensaver/*.xml): valid against
# the format's structure (tests/install/screensaver.dtd, which the screen
# saver's own installed pages must pass too, so that it says what the
# format is), one page a program named as the installed hack, and every
# command line a page can make runs its program: each argument at its lowest
# and highest, each choice of a list.
set -u
bin="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../support/host.sh" || exit 1
host_need xmllint
pages="$here/../../dist/xscreensaver"
dtd="$here/screensaver.dtd"
fail() { echo "FAIL: $*"; exit 1; }

host_begin
xmllint --noout --dtdvalid "$dtd" "$pages"/*.xml || fail "our pages do not validate"
shipped=(/usr/share/xscreensaver/config/*.xml)
if [[ -e "${shipped[0]}" ]]; then
    xmllint --noout --dtdvalid "$dtd" "${shipped[@]}" 2>"$tmp/dtd.err" ||
        fail "the structure is not the screen saver's: $(head -3 "$tmp/dtd.err")"
    echo "the screen saver's ${#shipped[@]} installed pages validate too"
else
    echo "no screen saver pages installed to check the structure against"
fi

programs=(worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)
[[ $(ls "$pages"/*.xml | wc -l) -eq ${#programs[@]} ]] || fail "not one page a program"

x() { xmllint --xpath "$1" "$page"; }

# run PROGRAM WORDS...: the program with the words a page made, headless.
run() {
    local p="$1"
    shift
    "$bin/$p" "$@" --headless --input="t300 key Esc" --out="$tmp/out" >"$tmp/stdout" 2>"$tmp/stderr" </dev/null
    local status=$?
    [[ $status -eq 0 ]] || fail "$p $* ended with status $status: $(cat "$tmp/stderr")"
}

for p in "${programs[@]}"; do
    page="$pages/mode13-$p.xml"
    [[ -f "$page" ]] || fail "no page for $p"
    [[ "$(x 'string(/screensaver/@name)')" == "mode13-$p" ]] || fail "$page names another program"
    # The words of every number at one end (low or high), every switch set,
    # and the last choice of every list; then each choice alone.
    for end in low high; do
        words=()
        for i in $(seq "$(x 'count(//number)')"); do
            arg="$(x "string((//number)[$i]/@arg)")"
            value="$(x "string((//number)[$i]/@$end)")"
            [[ "$arg" == *%* ]] || fail "$p: number $i has no % in \"$arg\""
            read -ra w <<<"${arg//%/$value}"
            words+=("${w[@]}")
        done
        for i in $(seq "$(x 'count(//boolean)')"); do
            read -ra w <<<"$(x "string((//boolean)[$i]/@arg-set)")"
            words+=(${w[@]+"${w[@]}"})
        done
        for i in $(seq "$(x 'count(//select)')"); do
            read -ra w <<<"$(x "string((//select)[$i]/option[last()]/@arg-set)")"
            words+=(${w[@]+"${w[@]}"})
        done
        run "$p" ${words[@]+"${words[@]}"}
        case "$p-$end" in
            fireworks-high) grep -q "Fireworks: 5 / Particles: 90" "$tmp/stdout" || fail "fireworks: $(cat "$tmp/stdout")" ;;
            fireworks-low) grep -q "Fireworks: 1 / Particles: 1" "$tmp/stdout" || fail "fireworks: $(cat "$tmp/stdout")" ;;
            snow-high) grep -q "Snw2500 Ptn4" "$tmp/stdout" || fail "snow: $(cat "$tmp/stdout")" ;;
        esac
    done
    for i in $(seq "$(x 'count(//option)')"); do
        read -ra w <<<"$(x "string((//option)[$i]/@arg-set)")"
        run "$p" ${w[@]+"${w[@]}"}
        [[ $p == snow ]] && { grep -q "Ptn$((i - 1))" "$tmp/stdout" || fail "snow choice $i: $(cat "$tmp/stdout")"; }
    done
    echo "$p: $(x 'count(//number)') numbers, $(x 'count(//boolean)') switches, $(x 'count(//option)') choices run"
done
echo PASS
