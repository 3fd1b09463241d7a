#!/usr/bin/env bash
# Sets up what is missing, builds the game (Release) and starts it; arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCD_TESTS=OFF -DCD_BENCH=OFF >/dev/null
cmake --build "$build" --target castle-defence -j "${JOBS:-$(nproc)}" >/dev/null
headless=0
# The content check draws nothing either.
for a in "$@"; do [ "$a" = "--headless" ] || [ "$a" = "--check-content" ] && headless=1; done
if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A look without a display should not play on the player's own saved progress.
  echo "run: no display found; try: scripts/run.sh --headless --store :memory: --seconds 10 --screenshot shot.png" >&2
  exit 2
fi
exec "$build/app/castle-defence" "$@"
