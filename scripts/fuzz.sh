#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a set
# time, several at once; exits non-zero when a target found a crash.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      (default: 600 s, every target)
# Corpora grow in build-fuzz/corpus/<target>/ from the seeds (fuzz_make_seeds) and
# the kept inputs of fuzz/regressions/<target>/; a crash is written to
# build-fuzz/findings/<target>/. Figures go to build-fuzz/fuzz-summary.txt.
# Environment: ZELMAR_FUZZ_DATA, the database built from the real text (default
# build/testdata/db, else build/data); ZELMAR_FUZZ_JOBS, targets run at once
# (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-600}
shift || true
out=${ZELMAR_FUZZ_DIR:-$root/build-fuzz}
jobs=${ZELMAR_FUZZ_JOBS:-$(nproc)}

data=${ZELMAR_FUZZ_DATA:-}
if [ -z "$data" ]; then
  for d in "$root/build/testdata/db" "$root/build/data"; do
    if [ -f "$d/text.d2" ]; then data=$d; break; fi
  done
fi
export ZELMAR_FUZZ_DATA=$data
# The targets write each input to a file here; a crashing target leaves its files.
base=/tmp; [ -d /dev/shm ] && base=/dev/shm
ZELMAR_FUZZ_SCRATCH=$(mktemp -d "$base/zelmar-fuzz-run-XXXXXX")
export ZELMAR_FUZZ_SCRATCH
trap 'rm -rf "$ZELMAR_FUZZ_SCRATCH"' EXIT

CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELMAR_BUILD_FUZZ=ON -DZELMAR_BUILD_TESTS=OFF -DZELMAR_BUILD_GUI=OFF -DZELMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$out"/fuzz/fuzz_*; do
    name=$(basename "$f")
    [ "$name" = fuzz_make_seeds ] && continue
    targets+=("${name#fuzz_}")
  done
fi

rm -rf "$out/seeds"
usfm=${ZELMAR_USFM:-$root/../shared/synodal}
"$out/fuzz/fuzz_make_seeds" "$out/seeds" "${data:--}" "$usfm" >/dev/null
if [ -z "$data" ]; then
  echo "fuzz: no database built from the real text; targets that search it run on the small text only" >&2
fi

run_one() {
  local t=$1
  mkdir -p "$out/corpus/$t" "$out/findings/$t" "$out/logs"
  local dirs=("$out/corpus/$t")
  [ -d "$out/seeds/$t" ] && dirs+=("$out/seeds/$t")
  [ -d "$root/fuzz/regressions/$t" ] && dirs+=("$root/fuzz/regressions/$t")
  # Inputs as long as the longest seed (libFuzzer would cut a database file at 1 MiB).
  local longest
  longest=$(find "${dirs[@]}" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
  [ "${longest:-0}" -lt 4096 ] && longest=4096
  if "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
       -max_len="$longest" -artifact_prefix="$out/findings/$t/" "${dirs[@]}" >"$out/logs/$t.log" 2>&1; then
    echo ok >"$out/logs/$t.status"
  else
    echo crash >"$out/logs/$t.status"
  fi
}

start=$(date +%s)
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$out/fuzz/fuzz_$t" ]; then echo "fuzz: no target $t" >&2; exit 2; fi
  rm -f "$out/logs/$t.status"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
{
  printf '%-16s %6s %12s %9s %8s %8s %7s %s\n' target seconds executions exec/s cov features corpus result
  for t in "${targets[@]}"; do
    log=$out/logs/$t.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corpus=$(find "$out/corpus/$t" -type f | wc -l)
    status=$(cat "$out/logs/$t.status" 2>/dev/null || echo crash)
    printf '%-16s %6s %12s %9s %8s %8s %7s %s\n' "$t" "$seconds" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" \
      "$corpus" "$status"
  done
  echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $(( $(date +%s) - start )) s in all, $(date -u +%Y-%m-%dT%H:%MZ) on $(nproc) cores"
} | tee "$out/fuzz-summary.txt"
# The table above runs in a pipeline's subshell: the verdict is read from the status files.
for t in "${targets[@]}"; do
  if [ "$(cat "$out/logs/$t.status" 2>/dev/null)" != ok ]; then failed=1; fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target crashed; its input is in $out/findings/<target>/ and its log in $out/logs/" >&2
  for t in "${targets[@]}"; do
    if [ "$(cat "$out/logs/$t.status" 2>/dev/null)" != ok ]; then
      echo "--- $t" >&2
      grep -E 'ERROR|SUMMARY|Test unit written|deadly signal' "$out/logs/$t.log" | head -8 >&2 || true
    fi
  done
  exit 1
fi
