#!/usr/bin/env bash
# Installs what is missing, builds the program (Release, in build-release/)
# and starts it, handing it the map given as the first argument.
#
#   scripts/run.sh [map.nodl]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set); Tarlen needs one, e.g. xvfb-run bash scripts/run.sh" >&2
  exit 1
fi

bash "$root/scripts/setup-deps.sh"
BUILD=${TARLEN_RUN_BUILD_DIR:-$root/build-release}
# Configured once: Ninja runs CMake again by itself when a CMake file
# changes, so a built tree costs only Ninja's check of what is out of date.
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$root" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLEN_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" --target tarlen

exec "$BUILD/app/tarlen" "$@"
