#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes each target of CMakeLists.txt (mode13_fuzz lines) for a bounded
# time: builds them with clang in their own build directory and runs each
# from its seeds, for the seconds its line gives (or SECONDS each).
#
#   tests/fuzz/run.sh [SECONDS] [BUILD_DIR]
#
# Exit status 0 when no fault was found, 77 when clang is missing, else the
# fuzzer's status (the crashing input is left in BUILD_DIR/fuzz-findings/NAME).
#
# The seeds in seeds/NAME:
# - sff_load: our own font tool's output, regular.sff and tiny.sff from
#   make_sff for fonts/regular.glyphs and tiny.glyphs, and regular-cut.sff,
#   the first 700 bytes of regular.sff;
# - input_events: event lists as the README and the tests write them;
# - wav_load: small WAV files of each sample format SDL reads (8-bit,
#   16-bit, 32-bit float PCM; mono and stereo), written by Python's wave
#   and struct modules, and one cut short;
# - term_input, term_answers: what terminals send (keys, mouse reports, the
#   answers to the queries, whole and cut short), after the bytes that
#   choose the reads and the terminal's size, written by hand.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-}
build=${2:-$root/build/fuzz}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found; skipping the fuzzers" >&2
    exit 77
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DMODE13_FUZZ=ON -DBUILD_TESTING=OFF -DMODE13_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)" >/dev/null

while read -r name own_seconds max_len; do
    [[ -n "$name" ]] || continue
    # The fuzzer grows its working corpus in the build directory; the seeds
    # in the tree stay as they are.
    work="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$work" "$findings"
    cp -n "$here/seeds/$name"/* "$work"/ 2>/dev/null || true
    (cd "$findings" && "$build/bin/${name}_fuzz" -max_total_time="${seconds:-$own_seconds}" \
        -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" \
        >/dev/null 2>"$log") || {
        status=$?
        tail -40 "$log" >&2
        exit $status
    }
    runs="$(grep -E "^stat::number_of_executed_units" "$log" | awk '{ print $2 }')"
    echo "fuzz: $name ran ${seconds:-$own_seconds}s (${runs:-?} inputs) without a fault" >&2
done <"$build/tests/fuzz/fuzz-targets.txt"
