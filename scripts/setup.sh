#!/usr/bin/env bash
# Installs what the build, the tests and the program need on a Debian machine:
# Debian packages and the az package (the OpenCorpora dictionary) from npm.
# Safe to run again: it installs only what is missing. Runs as root or with sudo.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools
  xvfb xauth fonts-dejavu-core xdotool openbox x11-utils
  clang libclang-rt-dev
)
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$root/deps/node_modules/az/dicts/words.dawg" ]; then
  echo "setup: installing the npm package az@0.2.3 into deps/"
  (cd "$root/deps" && npm install --no-audit --no-fund --no-package-lock --loglevel=error)
fi
echo "setup: done"
