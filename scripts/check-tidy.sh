#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy; every warning fails) over the src/ .cpp files changed
# since the main branch's previous commit (HEAD^1), or over every src/ .cpp file when HEAD has
# no parent or when --all is given. A file whose change is only whitespace, line breaks of a
# reformat or the SPDX line is left out (its code did not change). Needs BUILD_DIR (default
# build/) configured, for its compile_commands.json. Headers under src/ that those files
# include are checked too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
tidy=${CLANG_TIDY:-clang-tidy-14}
cd "$root"

if [ "${1:-}" != "--all" ] && git rev-parse -q --verify HEAD^1 >/dev/null; then
    files=()
    while read -r file; do
        git diff --quiet -w --ignore-blank-lines -I '^// SPDX-License-Identifier: ' HEAD^1 -- "$file" ||
            files+=("$file")
    done < <(git diff --name-only --diff-filter=d HEAD^1 -- 'src/*.cpp')
else
    mapfile -t files < <(git ls-files -- 'src/*.cpp')
fi
# Only sources the build compiles (compile_commands.json knows their flags).
checked=()
for file in "${files[@]}"; do
    grep -qF "\"$root/$file\"" "$build/compile_commands.json" && checked+=("$file")
done
echo "clang-tidy: ${#checked[@]} changed source(s)"
[ ${#checked[@]} -eq 0 ] && exit 0
printf '%s\n' "${checked[@]}" |
    xargs -P "$(nproc)" -n 1 "$tidy" -p "$build" --quiet --header-filter="^$root/src/" 2> >(grep -v '^[0-9]* warnings\? generated' >&2)
