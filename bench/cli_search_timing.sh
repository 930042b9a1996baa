#!/usr/bin/env bash
# Whole-process timing of `zelmar-cli search`: start, open the database, search,
# print. Runs every query of bench/queries.txt several times and reports the median
# and the 99th percentile per query class, in milliseconds.
#
#   bench/cli_search_timing.sh [RUNS]      (default 20 runs per query)
#
# ZELMAR_BUILD_DIR (default build/) locates zelmar-cli, ZELMAR_DATA (default
# build/testdata/db, the database of the test fixture) the database.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELMAR_BUILD_DIR:-$root/build}
data=${ZELMAR_DATA:-$build/testdata/db}
cli=$build/cli/zelmar-cli
runs=${1:-20}
queries=$root/bench/queries.txt
[[ -x $cli ]] || { echo "no $cli: build first (scripts/build.sh)" >&2; exit 2; }
[[ -f $data/text.d0 ]] || { echo "no database in $data" >&2; exit 2; }

samples=$(mktemp)
trap 'rm -f "$samples"' EXIT
while IFS=$'\t' read -r class books query; do
  [[ -z $class || $class == \#* ]] && continue
  args=(--data "$data" search --refs)
  [[ $books != - ]] && args+=(--books "$books")
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$cli" "${args[@]}" -- "$query" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo "$class $(( (end - start) / 1000 ))" >>"$samples"
  done
done <"$queries"

echo "zelmar-cli search, whole process, $runs runs per query (ms)"
printf '%-12s %8s %8s %8s\n' class runs median p99
summarise() {  # class, then microsecond samples on stdin
  sort -n | awk -v c="$1" '{ v[NR] = $1 } END {
    m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.99 + 0.999)]; if (p == "") p = v[NR];
    printf "%-12s %8d %8.2f %8.2f\n", c, NR, m / 1000, p / 1000 }'
}
for class in $(awk '{ print $1 }' "$samples" | sort -u); do
  awk -v c="$class" '$1 == c { print $2 }' "$samples" | summarise "$class"
done
awk '{ print $2 }' "$samples" | summarise all
