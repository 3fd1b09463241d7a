#!/usr/bin/env bash
# Sets up what is missing, builds the game (Release) and starts it; arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCD_TESTS=OFF -DCD_BENCH=OFF >/dev/null
cmake --build "$build" --target castle-defence -j "$(nproc)" >/dev/null
headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; try: scripts/run.sh --headless --seconds 10 --screenshot shot.png" >&2
  exit 1
fi
exec "$build/app/castle-defence" "$@"
