#!/usr/bin/env bash
# Checks every tracked .cpp/.h file under src/ tests/ bench/ fuzz/: formatted as .clang-format
# says (clang-format --dry-run -Werror) and starting with the SPDX licence line.
# --fix formats the files in place instead (the SPDX line is still only checked).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}
spdx='// SPDX-License-Identifier: GPL-3.0-or-later'
cd "$root"

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
status=0
for file in "${files[@]}"; do
    if [ "$(head -n 1 "$file")" != "$spdx" ]; then
        echo "$file:1: the first line must be: $spdx"
        status=1
    fi
done
if [ "${1:-}" = "--fix" ]; then
    printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 50 "$format" -i
else
    printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 50 "$format" --dry-run -Werror || status=1
fi
[ $status = 0 ] && echo "format: ${#files[@]} files formatted, each with its SPDX line"
exit $status
