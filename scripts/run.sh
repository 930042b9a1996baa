#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and its database, and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${ZELMAR_BUILD_DIR:-$root/build}
if [ ! -f "$build/data/text.d2" ] || [ "$build/builder/zelmar-build" -nt "$build/data/text.d2" ]; then
  bash "$root/scripts/build-database.sh" "$build/data"
fi
if [ -x "$build/ui/zelmar" ]; then
  exec "$build/ui/zelmar" "$build/data" "$@"
fi
echo "run: the program zelmar is not built yet; starting zelmar-cli on the database" >&2
if [ $# -eq 0 ]; then set -- read "Быт 1"; fi
exec "$build/cli/zelmar-cli" --data "$build/data" "$@"
