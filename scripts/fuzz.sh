#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a number of seconds
# (default 120), starting from its committed seeds and past findings
# (tests/fuzz/corpus/<name>/, tests/fuzz/crashes/<name>/). New inputs are kept
# in build-fuzz/corpus/<target>/, findings in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON >/dev/null
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build build-fuzz -j "$jobs" --target $targets

status=0
for target in $targets; do
    name=${target#fuzz_}
    corpus=build-fuzz/corpus/$target
    findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    # An input that takes a minute is a hang worth a finding.
    options=(-max_total_time="$seconds" -timeout=60 -artifact_prefix="$findings/" -print_final_stats=1)
    [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict")
    echo "=== $target for ${seconds}s"
    # The first folder takes what the fuzzer finds; the committed ones are only read.
    if ! "build-fuzz/tests/fuzz/$target" "${options[@]}" "$corpus" "tests/fuzz/corpus/$name" \
        "tests/fuzz/crashes/$name" 2>"build-fuzz/$target.log"; then
        echo "$target found a fault: see build-fuzz/$target.log and $findings/"
        status=1
    fi
    grep -E 'stat::number_of_executed_units' "build-fuzz/$target.log" || true
done
exit $status
