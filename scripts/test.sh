#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test:
# unit tests, integration tests on the real text, GUI tests (offscreen); then a
# short run of every fuzz target (build-fuzz/) and the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${ZELMAR_BUILD_DIR:-$root/build}
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 1200)

ZELMAR_FUZZ_DATA="$build/testdata/db" bash "$root/scripts/fuzz.sh" "${ZELMAR_FUZZ_SMOKE_SECONDS:-5}"

asan=${ZELMAR_ASAN_BUILD_DIR:-$root/build-asan}
ZELMAR_BUILD_DIR="$asan" bash "$root/scripts/build.sh" -DZELMAR_SANITIZE=ON -DZELMAR_BUILD_BENCH=OFF
(cd "$asan" && ctest --output-on-failure -j "$(nproc)" --timeout 2400)
