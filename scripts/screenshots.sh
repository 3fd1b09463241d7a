#!/usr/bin/env bash
# Makes the README's pictures from headless runs, as 360x640 PNGs in docs/ (or the folder given): the
# first level from a new player's store (the start screen, a battle, the first offer of powerups, the
# win panel with its stars), the new card's moment of level 2, and from a store some battles into the
# campaign the level map and a battle of each chapter. Every run is seeded, so the pictures change
# only when the game does.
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

# NAME, what the run must end as ("" for anything), the settings file (a new player's when it is not
# there yet), the level ("-" for the stored one), then the game's options.
shot() {
  local name="$1" want="$2" store="$3" level="$4"
  shift 4
  local summary args=()
  [ "$level" = - ] || args=(--level "$level")
  summary="$("$build/app/castle-defence" --headless --store "$store" --seed 1 "${args[@]}" \
    --screenshot "$out/$name.png" --screenshot-width 360 "$@" 2>"$scratch/$name.log" | tail -n 1)"
  if [ -n "$want" ] && ! grep -q "\"result\":\"$want\"" <<<"$summary"; then
    echo "screenshots: $name: the run did not end as '$want': $summary" >&2
    exit 1
  fi
  echo "$out/$name.png  $(wc -c <"$out/$name.png") bytes"
}

shot start "" "$scratch/start.db" 1 --seconds 1.5
shot battle "" "$scratch/battle.db" 1 --hold --seconds 16
shot offer "" "$scratch/offer.db" 1 --hold --until offer --seconds 300
shot win win "$scratch/win.db" 1 --hold --seconds 600
# Level 2 brings the archer's card: its moment on the start panel.
shot unlock "" "$scratch/unlock.db" 2 --seconds 1.5

# A player some battles into the campaign: the map with each won level's stars, then a battle of
# each chapter, played by the autoplay on a copy of that store (its hints long seen).
"$build/app/castle-defence" --headless --store "$scratch/played.db" --seed 1 --autoplay --battles "${PLAYED:-9}" \
  --seconds 6000 >"$scratch/played.log" 2>&1
cp "$scratch/played.db" "$scratch/map.db"
shot map "" "$scratch/map.db" - --until map --seconds 60
for chapter in 1 2 3 4; do
  cp "$scratch/played.db" "$scratch/chapter$chapter.db"
  shot "chapter$chapter" "" "$scratch/chapter$chapter.db" $((chapter * 5 - 2)) --autoplay --seconds 25
done
