#!/usr/bin/env bash
# Runs the reader scenario on an X server of its own (Xvfb, 1600x1000) with a small
# window manager (openbox), in a home, settings folder and data directory of its
# own: the database files are linked in, the topic folder DATA is new, so nothing
# of the user's is read or written.
#   run_reader_scenario.sh DRIVER ZELMAR DATABASE OUTPUT_FOLDER
# Exit 0 passed, 1 failed, 77 skipped (a tool missing outside CI).
set -euo pipefail
driver=$1 zelmar=$2 database=$3 output=$4

for tool in Xvfb xdotool openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "scenario: $tool is missing (scripts/setup.sh installs it)"
    if [ -n "${CI:-}" ]; then exit 1; fi
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelmar-scenario.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/config" "$work/cache" "$work/share" "$work/runtime" "$work/data/DATA" "$output"
chmod 700 "$work/runtime"
rm -f "$output"/*.png
for file in "$database"/*; do
  if [ -f "$file" ]; then ln -s "$(readlink -f "$file")" "$work/data/"; fi
done

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  if [ -s "$work/display" ]; then break; fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "scenario: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi

export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/share" XDG_RUNTIME_DIR="$work/runtime"
export LANG=ru_RU.UTF-8 LANGUAGE=ru
export ZELMAR_INSTANCE_KEY="scenario-$$"
# In a sanitizer build: what the system's D-Bus library keeps is not the program's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(readlink -f "$0")")/lsan.supp"
unset QT_QPA_PLATFORM

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.1
done

status=0
timeout 420 "$driver" "$zelmar" "$work/data" "$output" || status=$?
settings="$XDG_CONFIG_HOME/zelmar/zelmar.conf"
if [ "$status" -eq 0 ] && [ ! -f "$settings" ]; then
  echo "scenario: no settings were written to $settings"; status=1
fi
exit "$status"
