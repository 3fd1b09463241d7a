#!/usr/bin/env bash
# The full figure for the settings store under SIGKILL: CUTS writers (default 1,000) killed at
# random moments, each cut checked for lost acknowledged writes, unreadable stores and coin totals
# that disagree. CD_CRASH_SEED replays a run; BUILD_DIR chooses the build (e.g. a sanitiser one).
#   scripts/crash-store.sh [CUTS]
# `game` kills the game itself instead: the autoplay on one carried settings file, cut with SIGKILL
# CUTS times (default 300) at a random moment of its battles. After every cut the file must open
# without a word (not moved aside, every line a value), no coin may be lost or made from nothing
# (the lifetime total never falls; it equals the balance plus the upgrades the levels show bought
# plus shuffles, which come in fifties) and every upgrade's price must be in step with its level.
#   scripts/crash-store.sh game [CUTS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/test}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
if [ "${1:-}" != game ]; then
  cmake --build "$build" -j "${JOBS:-6}" --target test_reliability >/dev/null
  CD_CRASH_CUTS="${1:-1000}" "$build/tests/test_reliability" --gtest_filter='StoreCrash.*' --gtest_brief=1
  exit
fi

cuts="${2:-300}"
cmake --build "$build" -j "${JOBS:-6}" --target castle-defence >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/cd-cuts-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The binary and the content are copied, so a build or an edit meanwhile does not change the run.
cp "$build/app/castle-defence" "$work/castle-defence"
cp -r "$root/content" "$work/content"
game=("$work/castle-defence" --headless --content "$work/content")
store="$work/settings.db"
seed="${CD_CRASH_SEED:-$RANDOM}"
RANDOM="$seed"
echo "crash-store: $cuts cuts of the autoplay on one settings file (CD_CRASH_SEED=$seed)"

# What the upgrades at their stored levels cost, and whether each price is in step with its level:
# prints "COST BAD" (BAD 1 when a price is out of step).
upgrades_paid() {
  jq -rn --argjson store "$1" --slurpfile up "$work/content/upgrades.json" '
    reduce $up[0].upgrades[] as $u ({cost: 0, bad: 0};
      ($store["LevelCurrent\($u.index)"] // 1) as $level |
      ([foreach range(1; $level) as $k ($u.DefaultPrice; . + (($u.priceBase + $u.pricegrowthFactor * ($k - 1)) | fabs))]) as $after |
      ([$u.DefaultPrice] + $after) as $prices |
      .cost += ($prices[0:$level - 1] | add // 0) |
      if ($store["priceCurrent\($u.index)1"] // $u.DefaultPrice) != $prices[$level - 1] then .bad = 1 else . end)
    | "\(.cost) \(.bad)"'
}

bad=0 made_before=0 level_max=0 cut_at_battle=0
for ((i = 1; i <= cuts; i++)); do
  # Cut anywhere from the start-up to deep in a battle: a battle takes one or two seconds here.
  delay="$((RANDOM % 2500 + 50))"
  "${game[@]}" --store "$store" --autoplay --seed "$i" --seconds 100000 >"$work/out" 2>"$work/err" &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  cut_at_battle=$((cut_at_battle + $(grep -c '^{' "$work/out" || true)))
  problem=""
  if ls "$work"/settings.db.corrupt-* >/dev/null 2>&1; then problem="the file was moved aside as damaged"; fi
  dump="$("${game[@]}" --store "$store" --dump-store 2>"$work/dump-err")" || problem="--dump-store failed"
  if [ -z "$problem" ] && grep -q '\[error\]\|\[warning\]' "$work/dump-err"; then
    problem="opening it said: $(head -1 "$work/dump-err")"
  fi
  if [ -z "$problem" ]; then
    coins="$(jq '.CoinsCurrent // 0' <<<"$dump")"
    made="$(jq '.MoneyMadeTillnow // 0' <<<"$dump")"
    read -r paid out_of_step <<<"$(upgrades_paid "$dump")"
    shuffles="$(jq -n "$made - $coins - $paid")"
    if [ "$out_of_step" -ne 0 ]; then problem="an upgrade's price is out of step with its level: $dump"
    elif jq -en "$made < $made_before" >/dev/null; then problem="money made fell from $made_before to $made"
    elif jq -en "$shuffles < 0 or ($shuffles % 50) != 0" >/dev/null; then
      problem="coins $coins + upgrades $paid do not add up to money made $made"
    fi
    made_before="$made"
  fi
  if [ -n "$problem" ]; then
    bad=$((bad + 1))
    echo "crash-store: cut $i (after ${delay} ms): $problem"
  fi
done
echo "crash-store: $cuts cuts, $cut_at_battle battles finished between them, money made $made_before," \
  "$bad with a problem"
[ "$bad" -eq 0 ]
