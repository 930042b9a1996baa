#!/usr/bin/env bash
# Builds the database from the shared text with the builder of another commit
# (default: the previous one) and with the working tree's build, and compares the
# two file sets byte for byte.
#   scripts/compare_database.sh [REV]
# Exit 0 when every file is identical, 1 when one differs (each is named).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rev=${1:-HEAD~1}
build=${ZELMAR_BUILD_DIR:-$root/build}
usfm=${ZELMAR_USFM:-$root/../shared/synodal}
morphology=${ZELMAR_MORPHOLOGY:-$root/deps/node_modules/az/dicts}
jobs=${ZELMAR_JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/zelmar-compare.XXXXXX")
cleanup() {
  git -C "$root" worktree remove --force "$work/src" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

git -C "$root" worktree add --detach "$work/src" "$rev" >/dev/null
# The other commit's builder alone: no program, tests or benchmarks.
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELMAR_BUILD_GUI=OFF -DZELMAR_BUILD_TESTS=OFF -DZELMAR_BUILD_BENCH=OFF \
  -DZELMAR_MORPHOLOGY="$morphology" >/dev/null
cmake --build "$work/build" --target zelmar-build -j "$jobs" >/dev/null
cmake --build "$build" --target zelmar-build -j "$jobs" >/dev/null

build_with() {
  local builder=$1 out=$2
  "$builder" --usfm "$usfm" --morphology "$morphology" --out "$out" >/dev/null
}
build_with "$work/build/builder/zelmar-build" "$work/before"
build_with "$build/builder/zelmar-build" "$work/after"

status=0
for file in $({ (cd "$work/before" && find . -type f); (cd "$work/after" && find . -type f); } | sort -u); do
  if ! cmp -s "$work/before/$file" "$work/after/$file"; then
    echo "differs: ${file#./}"
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "identical: $(cd "$work/after" && find . -type f | wc -l) files, $(git -C "$root" rev-parse --short "$rev") and the working tree"
fi
exit "$status"
