#!/usr/bin/env bash
# Fuzzes the font loader for a bounded time: builds the fuzz target with
# clang in its own build directory and runs it from the seed corpus.
#
#   tests/fuzz/run.sh [SECONDS] [BUILD_DIR]
#
# Exit status 0 when no fault was found, 77 when clang is missing, else the
# fuzzer's status (the crashing input is left in BUILD_DIR/fuzz-findings).
#
# The seeds in corpus/ come from our own font tool: regular.sff and tiny.sff
# are make_sff's output for fonts/regular.glyphs and tiny.glyphs, and
# regular-cut.sff is the first 700 bytes of regular.sff.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-20}
build=${2:-$root/build/fuzz}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found; skipping the fuzzer" >&2
    exit 77
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DMODE13_FUZZ=ON -DBUILD_TESTING=OFF -DMODE13_BENCH=OFF >/dev/null
cmake --build "$build" --target sff_load_fuzz -j"$(nproc)" >/dev/null

# The fuzzer grows its working corpus in the build directory; the seeds in
# the tree stay as they are.
work="$build/fuzz-corpus"
findings="$build/fuzz-findings"
mkdir -p "$work" "$findings"
cp -n "$here"/corpus/* "$work"/ 2>/dev/null || true
cd "$findings"
"$build/bin/sff_load_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" >/dev/null 2>"$build/fuzz.log" || {
    status=$?
    tail -40 "$build/fuzz.log" >&2
    exit $status
}
grep -E "^stat::number_of_executed_units|^#[0-9]+ *DONE" "$build/fuzz.log" | tail -2 >&2 || true
echo "fuzz: sff_load ran ${seconds}s without a fault" >&2
