#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (the libraries instrumented too) and runs
# each for FUZZ_SECONDS (default 30) on a copy of its checked-in corpus. A crash fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCALEDESK_FUZZ=ON >/dev/null
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name//_/-}")
done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    rm -rf "$corpus" && mkdir -p "$corpus"
    cp -r "$root/fuzz/corpus/$target/." "$corpus/" 2>/dev/null || true
    if "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$build/$target-" "$corpus" >"$build/$target.log" 2>&1; then
        echo "$target: $(grep -Eo 'Done [0-9]+ runs' "$build/$target.log" | tail -n 1)"
    else
        echo "$target: FAILED (see $build/$target.log)"
        tail -n 30 "$build/$target.log"
        status=1
    fi
done
exit $status
