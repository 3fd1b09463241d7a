#!/usr/bin/env bash
# The campaign's balance as the autoplay player finds it: every level with several seeds, from a
# fresh store (a newcomer who starts on that level) and from a store carried over level by level
# (one player who plays the levels in order, keeping coins and upgrades), printed as a table.
#   scripts/balance.sh [SEEDS]      # seeds 1..SEEDS (default 5)
# LEVELS="1 2 3" plays only those levels; JOBS runs that many games at once (default 6); BUDGET is
# the game seconds a battle may take before it counts as stalled (default 600). BUILD_DIR chooses
# the build folder (default build/release), CONTENT another content folder to measure. Exit code 1
# when a battle did not end in its budget.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seeds="${1:-5}"
parallel="${JOBS:-6}"
budget="${BUDGET:-600}"
build="${BUILD_DIR:-$root/build/release}"
case "$seeds" in '' | *[!0-9]* | 0)
  echo "balance: expected a number of seeds from 1, got \"$seeds\"" >&2
  exit 2
  ;;
esac
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$parallel" --target castle-defence >/dev/null
bin="$build/app/castle-defence"
content="$(cd "${CONTENT:-$root/content}" && pwd)"
levels="${LEVELS:-$(seq 1 $(($(grep -c '"file"' "$content/scenes.json") - 1)))}"
work="$(mktemp -d "${TMPDIR:-/tmp}/cd-balance-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One battle of `level` on `store` with `seed`; its summary line goes to `out`.
battle() {
  local level="$1" seed="$2" store="$3" out="$4"
  "$bin" --headless --autoplay --battles 1 --level "$level" --seed "$seed" --store "$store" \
    --content "$content" --seconds $((budget + 60)) 2>/dev/null | tail -1 >"$out"
}

throttle() {
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
}

field() { # the value of "key" in a summary line (numbers and plain strings only)
  sed -n "s/.*\"$2\":\"\{0,1\}\([^,\"}]*\).*/\1/p" <<<"$1" | head -1
}

start=$SECONDS
for seed in $(seq 1 "$seeds"); do
  for level in $levels; do
    throttle
    mkdir -p "$work/fresh-$level-$seed"
    battle "$level" "$seed" "$work/fresh-$level-$seed/settings.db" "$work/fresh-$level-$seed.json" &
  done
  throttle
  (
    mkdir -p "$work/carried-$seed"
    for level in $levels; do
      # The table counts the first try; a player who loses presses "Try again", up to three tries,
      # and the tries it took are kept for the last column.
      battle "$level" "$seed" "$work/carried-$seed/settings.db" "$work/carried-$level-$seed.json"
      tries=1 line="$(cat "$work/carried-$level-$seed.json")"
      while [ "$(field "$line" result)" != win ] && [ "$tries" -lt 3 ]; do
        tries=$((tries + 1))
        battle "$level" "$((seed + 1000 * tries))" "$work/carried-$seed/settings.db" "$work/retry.$seed.json"
        line="$(cat "$work/retry.$seed.json")"
      done
      [ "$(field "$line" result)" = win ] && echo "$tries" >"$work/carried-$level-$seed.tries"
    done
    "$bin" --store "$work/carried-$seed/settings.db" --dump-store >"$work/carried-$seed.store"
  ) &
done
wait


median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

stalled=0
row() { # wins/runs, median seconds, median coins earned, mean upgrades bought of one store kind
  local kind="$1" level="$2" wins=0 runs=0 seconds="" coins="" upgrades=0 line result
  for seed in $(seq 1 "$seeds"); do
    line="$(cat "$work/$kind-$level-$seed.json" 2>/dev/null || true)"
    result="$(field "$line" result)"
    runs=$((runs + 1))
    case "$result" in
      win) wins=$((wins + 1)) ;;
      fail) ;;
      *)
        stalled=$((stalled + 1))
        echo "balance: level $level, $kind store, seed $seed did not end within $budget s" >&2
        continue
        ;;
    esac
    seconds+="$(field "$line" seconds)"$'\n'
    coins+="$(field "$line" coinsEarned)"$'\n'
    upgrades=$((upgrades + $(field "$line" upgradesBought)))
  done
  printf '%s/%s | %s | %s | %s' "$wins" "$runs" "$(printf '%s' "$seconds" | grep . | median)" \
    "$(printf '%s' "$coins" | grep . | median)" "$(awk -v u="$upgrades" -v n="$runs" 'BEGIN { printf "%.1f", u / n }')"
}

echo "Autoplay, $seeds seeds a level, battles of at most $budget game seconds ($((SECONDS - start)) s):"
echo
echo "| level | fresh: wins/runs | median s | coins | upgrades | carried: wins/runs | median s | coins | upgrades | carried: won in ≤ 3 tries |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for level in $levels; do
  won=0
  for seed in $(seq 1 "$seeds"); do [ -f "$work/carried-$level-$seed.tries" ] && won=$((won + 1)); done
  echo "| $level | $(row fresh "$level") | $(row carried "$level") | $won/$seeds |"
done
echo
for seed in $(seq 1 "$seeds"); do
  store="$(cat "$work/carried-$seed.store" 2>/dev/null || true)"
  # Keys the store has never been given read as the level's own value.
  meat="$(field "$store" MeatRate)" cells="$(field "$store" GridIndex)" castle="$(field "$store" CastleHealth)"
  echo "carried store, seed $seed, at the end: meat rate ${meat:-as designed}, ${cells:-designed} cells," \
    "castle health ${castle:-as designed}, $(field "$store" CoinsCurrent) coins"
done
[ "$stalled" -eq 0 ]
