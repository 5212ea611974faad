#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test: once in a
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer, with a
# throw-away PostgreSQL server so the storage tests run on SQLite and PostgreSQL.
# After the normal run the Debian package is built from the same build folder, unpacked and
# tried (scripts/test-package.sh). Then every fuzz target runs for a bounded time under
# libFuzzer (clang). --quick skips the sanitizer build and the fuzzing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

"$root/scripts/install-deps.sh"

export SCALEDESK_TEST_PG_URL
SCALEDESK_TEST_PG_URL=$("$root/scripts/test-postgres.sh" start)
export SCALEDESK_REQUIRE_PG=1
trap '"$root/scripts/test-postgres.sh" stop' EXIT

run_suite() {
    local build=$1
    shift
    BUILD_DIR=$build "$root/scripts/build.sh" -DSCALEDESK_WERROR=ON "$@"
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
}

status=0
run_suite "$root/build" || status=1
echo "== the Debian package, unpacked and tried"
BUILD_DIR=$root/build "$root/scripts/test-package.sh" || status=1
if [ $quick = 0 ]; then
    echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
    BUILD_TYPE=Debug run_suite "$root/build-sanitize" -DSCALEDESK_SANITIZE=ON || status=1
    echo "== fuzz targets under libFuzzer, ${FUZZ_SECONDS:-30} s each"
    "$root/scripts/run-fuzzers.sh" || status=1
fi
exit $status
