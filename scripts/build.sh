#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZELMAR_BUILD_DIR).
# Extra arguments go to the configure step, e.g. -DZELMAR_SANITIZE=ON.
# ZELMAR_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELMAR_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "${ZELMAR_JOBS:-$(nproc)}"
