#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds with warnings as errors, runs clang-tidy on
# the changed sources and runs every test: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, with a throw-away PostgreSQL server so the
# storage tests run on SQLite and PostgreSQL. After the normal run the Debian package is built
# from the same build folder, unpacked and tried (scripts/test-package.sh). Then every fuzz
# target runs for a bounded time under libFuzzer (clang). --quick skips the sanitizer build and
# the fuzzing. Each stage prints how long it took, and a total at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

started=$SECONDS
timings=()
status=0
# Runs one stage: stage NAME COMMAND... A failing stage fails the run but the others still run;
# $last says how the stage went, so a stage that needs an earlier one can be skipped.
stage() {
    local name=$1 begin=$SECONDS
    shift
    echo "== $name"
    last=ok
    "$@" || { last=FAILED; status=1; }
    local took=$((SECONDS - begin))
    timings+=("$(printf '%-40s %4d:%02d  %s' "$name" $((took / 60)) $((took % 60)) "$last")")
    echo "== $name: ${took} s, $last"
}
report() {
    local total=$((SECONDS - started))
    echo "== time per stage"
    printf '%s\n' "${timings[@]}"
    printf '%-40s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
}

stage "dependencies" "$root/scripts/install-deps.sh"
# Formatting first, before any build, so a formatting fault fails fast.
stage "format and SPDX lines" "$root/scripts/check-format.sh"
if [ $status != 0 ]; then
    report
    exit $status
fi

start_postgres() {
    SCALEDESK_TEST_PG_URL=$("$root/scripts/test-postgres.sh" start)
}
export SCALEDESK_TEST_PG_URL
stage "PostgreSQL server" start_postgres
export SCALEDESK_REQUIRE_PG=1
trap '"$root/scripts/test-postgres.sh" stop' EXIT

build() {
    local build=$1
    shift
    BUILD_DIR=$build "$root/scripts/build.sh" -DSCALEDESK_WERROR=ON "$@"
}
sanitizer_build() {
    BUILD_TYPE=Debug build "$root/build-sanitize" -DSCALEDESK_SANITIZE=ON
}
run_tests() {
    ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 600
}

stage "build" build "$root/build"
if [ $last = ok ]; then
    stage "clang-tidy on changed sources" env BUILD_DIR="$root/build" "$root/scripts/check-tidy.sh"
    stage "tests" run_tests "$root/build"
    stage "Debian package, unpacked and tried" env BUILD_DIR="$root/build" "$root/scripts/test-package.sh"
fi
if [ $quick = 0 ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
    stage "sanitizer build" sanitizer_build
    if [ $last = ok ]; then
        stage "tests under ASan and UBSan" run_tests "$root/build-sanitize"
    fi
    stage "fuzz targets, ${FUZZ_SECONDS:-30} s each" "$root/scripts/run-fuzzers.sh"
fi
report
exit $status
