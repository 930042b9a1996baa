#!/usr/bin/env bash
# Takes the pictures of docs/ from the screen of an X server of its own (Xvfb with
# openbox), on the database the build's tests make (build/testdata/db):
#   bash scripts/screenshots.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
tool="$build/tests/scenario/docs_screenshots"
database="$build/testdata/db"
[ -x "$tool" ] || { echo "screenshots: build $tool first"; exit 1; }
[ -f "$database/text.d2" ] || { echo "screenshots: no database in $database (ctest builds it)"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data/DATA" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
for file in "$database"/*; do [ -f "$file" ] && ln -s "$(readlink -f "$file")" "$work/data/"; done

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export ZELMAR_INSTANCE_KEY="screenshots-$$" LANG=ru_RU.UTF-8
unset QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$tool" "$work/data" "$root/docs"
