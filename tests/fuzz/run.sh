#!/usr/bin/env bash
# Fuzzes each target for a bounded time: builds the fuzz targets with clang
# in their own build directory and runs each from its seeds, for its own
# seconds below (or SECONDS each).
#
#   tests/fuzz/run.sh [SECONDS] [BUILD_DIR]
#
# Exit status 0 when no fault was found, 77 when clang is missing, else the
# fuzzer's status (the crashing input is left in BUILD_DIR/fuzz-findings/NAME).
#
# The seeds:
# - sff_load (corpus/): our own font tool's output, regular.sff and tiny.sff
#   from make_sff for fonts/regular.glyphs and tiny.glyphs, and
#   regular-cut.sff, the first 700 bytes of regular.sff;
# - term_input, term_answers (seeds/NAME): what terminals send (keys, mouse
#   reports, the answers to the queries, whole and cut short), after the
#   bytes that choose the reads and the terminal's size, written by hand.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-}
build=${2:-$root/build/fuzz}

# NAME SEEDS SECONDS MAX_LEN
targets=(
    "sff_load corpus 20 16384"
    "term_input seeds/term_input 5 4096"
    "term_answers seeds/term_answers 5 4096"
)

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found; skipping the fuzzers" >&2
    exit 77
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DMODE13_FUZZ=ON -DBUILD_TESTING=OFF -DMODE13_BENCH=OFF >/dev/null
names=()
for t in "${targets[@]}"; do names+=("${t%% *}_fuzz"); done
cmake --build "$build" --target "${names[@]}" -j"$(nproc)" >/dev/null

for t in "${targets[@]}"; do
    read -r name seeds own_seconds max_len <<<"$t"
    # The fuzzer grows its working corpus in the build directory; the seeds
    # in the tree stay as they are.
    work="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$work" "$findings"
    cp -n "$here/$seeds"/* "$work"/ 2>/dev/null || true
    (cd "$findings" && "$build/bin/${name}_fuzz" -max_total_time="${seconds:-$own_seconds}" \
        -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" \
        >/dev/null 2>"$log") || {
        status=$?
        tail -40 "$log" >&2
        exit $status
    }
    runs="$(grep -E "^stat::number_of_executed_units" "$log" | awk '{ print $2 }')"
    echo "fuzz: $name ran ${seconds:-$own_seconds}s (${runs:-?} inputs) without a fault" >&2
done
