#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test:
# unit tests, integration tests on the real text, GUI tests (offscreen).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${ZELMAR_BUILD_DIR:-$root/build}
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 1200
