#!/usr/bin/env bash
# Makes the README's pictures from headless runs of the first level, each from a new player's store:
# the start screen, a battle, the first offer of powerups and the win panel, as 360x640 PNGs in docs/
# (or the folder given). Every run is seeded, so the pictures change only when the game does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs}"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/setup.sh"
mkdir -p "$out" "$root/build"
scratch="$(mktemp -d "$root/build/screenshots.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
build="$root/build/release"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCD_TESTS=OFF -DCD_BENCH=OFF &&
       cmake --build "$build" --target castle-defence -j "$jobs"; } >"$scratch/build.log" 2>&1; then
  cat "$scratch/build.log" >&2
  exit 1
fi

# NAME, what the run must end as ("" for anything), then the game's options.
shot() {
  local name="$1" want="$2"
  shift 2
  local summary
  summary="$("$build/app/castle-defence" --headless --store "$scratch/$name.db" --seed 1 --level 1 \
    --screenshot "$out/$name.png" --screenshot-width 360 "$@" 2>"$scratch/$name.log" | tail -n 1)"
  if [ -n "$want" ] && ! grep -q "\"result\":\"$want\"" <<<"$summary"; then
    echo "screenshots: $name: the run did not end as '$want': $summary" >&2
    exit 1
  fi
  echo "$out/$name.png  $(wc -c <"$out/$name.png") bytes"
}

shot start "" --seconds 1.5
shot battle "" --hold --seconds 16
shot offer "" --hold --until offer --seconds 300
shot win win --hold --seconds 600
