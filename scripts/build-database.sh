#!/usr/bin/env bash
# Builds the database file set from the Synodal USFM text into a folder.
#   scripts/build-database.sh [OUT]   (default: build/data)
# The text comes from $ZELMAR_USFM (default ../shared/synodal).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELMAR_BUILD_DIR:-$root/build}
out=${1:-$build/data}
usfm=${ZELMAR_USFM:-$root/../shared/synodal}
morphology=${ZELMAR_MORPHOLOGY:-$root/deps/node_modules/az/dicts}
args=(--usfm "$usfm" --out "$out")
if "$build/builder/zelmar-build" --help 2>&1 | grep -q -- --morphology; then
  args+=(--morphology "$morphology")
fi
"$build/builder/zelmar-build" "${args[@]}"
