#!/usr/bin/env bash
# Checks every tracked .cpp/.h file under src/ tests/ bench/ fuzz/: formatted as .clang-format
# says (clang-format --dry-run -Werror) and starting with the SPDX licence line.
# --fix formats the files in place instead and puts the SPDX line first where it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}
spdx='// SPDX-License-Identifier: GPL-3.0-or-later'
cd "$root"

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
fix=0
[ "${1:-}" = "--fix" ] && fix=1
status=0
for file in "${files[@]}"; do
    if [ "$(head -n 1 "$file")" != "$spdx" ]; then
        if [ $fix = 1 ]; then
            { echo "$spdx"; cat "$file"; } >"$file.spdx" && mv "$file.spdx" "$file"
        else
            echo "$file:1: the first line must be: $spdx"
            status=1
        fi
    fi
done
if [ $fix = 1 ]; then
    printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 50 "$format" -i
else
    printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 50 "$format" --dry-run -Werror || status=1
fi
[ $status = 0 ] && echo "format: ${#files[@]} files formatted, each with its SPDX line"
exit $status
