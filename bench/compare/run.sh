#!/usr/bin/env bash
# The comparison with the programs a user would pick instead: builds a Xapian
# index (Russian Snowball stemmer) and a SWORD module with its search index from
# the verses of the same database, runs the query set bench/queries.txt on all
# three in one run and writes the table to build/compare/results.md.
#   bench/compare/run.sh [REPEATS] [--readme]   (default 20 runs per query)
# --readme also writes the tables into README.md between its comparison markers.
# Installs the peers' Debian packages when they are missing (it is a benchmark,
# run by hand; CI does not run it). Environment: ZELMAR_BUILD_DIR (default
# build), ZELMAR_DATA (default: the build's test database, else build/data).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ZELMAR_BUILD_DIR:-$root/build}
repeats=20
readme=()
for arg in "$@"; do
  case $arg in
    --readme) readme=(--readme "$root/README.md") ;;
    *) repeats=$arg ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in libxapian-dev libsword-dev libsword-utils diatheke pkg-config python3 time; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "compare: installing ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The searchers are built with the benchmarks, the Xapian and SWORD ones only
# when their libraries are found: configure again now that they are there.
ZELMAR_BUILD_DIR=$build bash "$root/scripts/build.sh" -DZELMAR_BUILD_BENCH=ON
for t in zelmar-compare zelmar-compare-dump xapian-compare sword-compare; do
  if [ ! -x "$build/bench/compare/$t" ]; then echo "compare: $t was not built" >&2; exit 1; fi
done

data=${ZELMAR_DATA:-}
if [ -z "$data" ]; then
  for d in "$build/testdata/db" "$build/data"; do
    if [ -f "$d/word.d2" ]; then data=$d; break; fi
  done
fi
if [ -z "$data" ]; then
  data=$build/data
  ZELMAR_BUILD_DIR=$build bash "$root/scripts/build-database.sh" "$data"
fi

python3 "$root/bench/compare/compare.py" --build "$build" --data "$data" --queries "$root/bench/queries.txt" \
  --out "$build/compare" --repeats "$repeats" "${readme[@]}"
