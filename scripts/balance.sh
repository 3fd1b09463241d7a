#!/usr/bin/env bash
# The campaign's balance as the autoplay player finds it: every level with several seeds, from a
# fresh store (a newcomer who starts on that level) and from a store carried over level by level
# (one player who plays the levels in order, keeping coins and upgrades), printed as a table and
# drawn with gnuplot into docs/balance.png (PICTURE names another file; PICTURE=- draws none).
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
picture="${PICTURE-$root/docs/balance.png}"
[ "$picture" = - ] && picture=""
if [ -n "$picture" ]; then "$root/scripts/setup.sh" balance; else "$root/scripts/setup.sh"; fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$parallel" --target castle-defence >/dev/null
bin="$build/app/castle-defence"
content="$(cd "${CONTENT:-$root/content}" && pwd)"
levels="${LEVELS:-$(seq 1 $(($(grep -c '"file"' "$content/scenes.json") - 1)))}"
work="$(mktemp -d "${TMPDIR:-/tmp}/cd-balance-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One battle of `level` on `store` with `seed`; its summary line goes to `out`. A fifth argument is
# what the autoplay leaves alone (--autoplay-without).
battle() {
  local level="$1" seed="$2" store="$3" out="$4" without=()
  [ -n "${5:-}" ] && without=(--autoplay-without "$5")
  "$bin" --headless --autoplay --battles 1 --level "$level" --seed "$seed" --store "$store" \
    --content "$content" --seconds $((budget + 60)) "${without[@]}" 2>/dev/null | tail -1 >"$out"
}

throttle() {
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
}

field() { # the value of "key" in a summary line (numbers and plain strings only)
  sed -n "s/.*\"$2\":\"\{0,1\}\([^,\"}]*\).*/\1/p" <<<"$1" | head -1
}
castle_left() { # the player's castle's health left, and its maximum, of a summary line
  sed -n 's/.*"playerCastle":\[\([^,]*\),\([^]]*\)\].*/\1 \2/p' <<<"$1" | awk '{ print ($1 > 0 ? $1 : 0), $2 }'
}
# The median health left and the median maximum of lines "health maximum".
health_left() {
  local lines="$1"
  printf '%s/%s' "$(cut -d' ' -f1 <<<"$lines" | grep . | median | awk '{ printf "%.0f", $1 }')" \
    "$(cut -d' ' -f2 <<<"$lines" | grep . | median | awk '{ printf "%.0f", $1 }')"
}

start=$SECONDS
# A store carried level by level: `kind` names its files, `without` what the autoplay leaves alone.
carried_chain() {
  local kind="$1" seed="$2" without="${3:-}" level tries line
  mkdir -p "$work/$kind-$seed"
  for level in $levels; do
    # The table counts the first try; a player who loses presses "Try again", up to three tries,
    # and the tries it took are kept for the last column.
    battle "$level" "$seed" "$work/$kind-$seed/settings.db" "$work/$kind-$level-$seed.json" "$without"
    tries=1 line="$(cat "$work/$kind-$level-$seed.json")"
    while [ "$(field "$line" result)" != win ] && [ "$tries" -lt 3 ]; do
      tries=$((tries + 1))
      battle "$level" "$((seed + 1000 * tries))" "$work/$kind-$seed/settings.db" "$work/$kind-retry.$seed.json" \
        "$without"
      line="$(cat "$work/$kind-retry.$seed.json")"
    done
    [ "$(field "$line" result)" = win ] && echo "$tries" >"$work/$kind-$level-$seed.tries"
    echo "$line" >"$work/$kind-$level-$seed.last"
  done
  "$bin" --store "$work/$kind-$seed/settings.db" --dump-store >"$work/$kind-$seed.store"
}

# WITHOUT="castle-upgrade castle-powerups" plays both stores again for each, the autoplay leaving that
# alone, and compares the lines under the table: what buying it changes.
variants=""
for w in ${WITHOUT:-}; do variants+=" $w"; done
for seed in $(seq 1 "$seeds"); do
  for level in $levels; do
    throttle
    mkdir -p "$work/fresh-$level-$seed"
    battle "$level" "$seed" "$work/fresh-$level-$seed/settings.db" "$work/fresh-$level-$seed.json" &
    for w in $variants; do
      throttle
      mkdir -p "$work/fresh-without-$w-$level-$seed"
      battle "$level" "$seed" "$work/fresh-without-$w-$level-$seed/settings.db" \
        "$work/fresh-without-$w-$level-$seed.json" "$w" &
    done
  done
  throttle
  carried_chain carried "$seed" &
  for w in $variants; do
    throttle
    carried_chain "carried-without-$w" "$seed" "$w" &
  done
done
wait


median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

stalled=0
# Sums over every level and seed of one store kind, for the lines under the table.
declare -A total_wins total_runs total_lost_castle total_lost_line total_hit total_castle_buys total_castle_powerups
declare -A total_left
row() { # wins/runs, median seconds, median coins earned, mean upgrades bought, losses by castle/line,
  # castle left in wins (median %) and the wins it was hit in, of one store kind
  local kind="$1" level="$2" wins=0 runs=0 seconds="" coins="" upgrades=0 line result castle=0 past=0 hit=0 left=""
  for seed in $(seq 1 "$seeds"); do
    line="$(cat "$work/$kind-$level-$seed.json" 2>/dev/null || true)"
    result="$(field "$line" result)"
    runs=$((runs + 1))
    case "$result" in
      win)
        wins=$((wins + 1))
        left+="$(castle_left "$line")"$'\n'
        awk -v d="$(field "$line" playerCastleDamage)" 'BEGIN { exit !(d > 0) }' && hit=$((hit + 1))
        ;;
      fail)
        case "$(field "$line" endedBy)" in
          playerCastle) castle=$((castle + 1)) ;;
          areaLine) past=$((past + 1)) ;;
        esac
        ;;
      *)
        stalled=$((stalled + 1))
        echo "balance: level $level, $kind store, seed $seed did not end within $budget s" >&2
        continue
        ;;
    esac
    seconds+="$(field "$line" seconds)"$'\n'
    coins+="$(field "$line" coinsEarned)"$'\n'
    upgrades=$((upgrades + $(field "$line" upgradesBought)))
    total_castle_buys[$kind]=$((${total_castle_buys[$kind]:-0} + $(field "$line" castleUpgradesBought)))
    total_castle_powerups[$kind]=$((${total_castle_powerups[$kind]:-0} + $(field "$line" castlePowerupsBought)))
  done
  total_wins[$kind]=$((${total_wins[$kind]:-0} + wins)) total_runs[$kind]=$((${total_runs[$kind]:-0} + runs))
  total_lost_castle[$kind]=$((${total_lost_castle[$kind]:-0} + castle))
  total_lost_line[$kind]=$((${total_lost_line[$kind]:-0} + past)) total_hit[$kind]=$((${total_hit[$kind]:-0} + hit))
  total_left[$kind]+="$left"
  local kept="-"
  [ "$wins" -gt 0 ] && kept="$(health_left "$left") ($hit/$wins hit)" || true
  printf '%s/%s | %s | %s | %s | %s/%s | %s' "$wins" "$runs" "$(printf '%s' "$seconds" | grep . | median)" \
    "$(printf '%s' "$coins" | grep . | median)" "$(awk -v u="$upgrades" -v n="$runs" 'BEGIN { printf "%.1f", u / n }')" \
    "$castle" "$past" "$kept"
}
# One store kind's sums: who lost the battles, whether the castle was hit in the wins, what of the
# castle the autoplay bought.
totals() {
  local kind="$1" lost=$((${total_lost_castle[$1]:-0} + ${total_lost_line[$1]:-0}))
  local label="$kind store"
  case "$kind" in *-without-*) label="${kind%%-without-*} store, the autoplay never buying the ${kind#*-without-}" ;; esac
  printf '%s, every level: %s wins in %s battles; %s lost, %s of them by the castle falling (%s), %s by a zombie getting past it; the castle was hit in %s of the %s wins and ended them with %s health (median); castle upgrades bought %s, castle powerups %s\n' \
    "$label" "${total_wins[$kind]:-0}" "${total_runs[$kind]:-0}" "$lost" \
    "${total_lost_castle[$kind]:-0}" \
    "$(awk -v c="${total_lost_castle[$kind]:-0}" -v l="$lost" 'BEGIN { if (l > 0) printf "%.0f%%", 100 * c / l; else print "-" }')" \
    "${total_lost_line[$kind]:-0}" "${total_hit[$kind]:-0}" "${total_wins[$kind]:-0}" \
    "$(health_left "${total_left[$kind]:-}" || true)" \
    "${total_castle_buys[$kind]:-0}" "${total_castle_powerups[$kind]:-0}"
}

echo "Autoplay, $seeds seeds a level, battles of at most $budget game seconds ($((SECONDS - start)) s):"
echo
# The stars of each carried store's last try ("-" while battles earn none).
stars() {
  local level="$1" seed values=""
  for seed in $(seq 1 "$seeds"); do
    values+="$(field "$(cat "$work/carried-$level-$seed.last" 2>/dev/null || true)" stars)"$'\n'
  done
  printf '%s' "$values" | grep . | median
}

# The longest battle of a level in game seconds: every first try, fresh and carried, and each
# carried store's last try.
longest() {
  local level="$1" seed file values=""
  for seed in $(seq 1 "$seeds"); do
    for file in "fresh-$level-$seed.json" "carried-$level-$seed.json" "carried-$level-$seed.last"; do
      values+="$(field "$(cat "$work/$file" 2>/dev/null || true)" seconds)"$'\n'
    done
  done
  printf '%s' "$values" | grep . | sort -g | tail -1 || true
}

# One level's line for the picture: wins and runs fresh, wins and runs carried (first try), carried
# won in three tries and the seeds, median seconds fresh and carried, the longest battle, the
# carried median stars.
numbers() {
  local level="$1" kind seed line result wins runs seconds fresh_seconds="" carried_seconds="" won=0 longest
  for kind in fresh carried; do
    wins=0 runs=0 seconds=""
    for seed in $(seq 1 "$seeds"); do
      line="$(cat "$work/$kind-$level-$seed.json" 2>/dev/null || true)"
      result="$(field "$line" result)"
      [ "$result" = win ] || [ "$result" = fail ] || continue
      runs=$((runs + 1))
      [ "$result" = win ] && wins=$((wins + 1))
      seconds+="$(field "$line" seconds)"$'\n'
    done
    printf '%s\t%s\t' "$wins" "$runs"
    if [ "$kind" = fresh ]; then fresh_seconds="$seconds"; else carried_seconds="$seconds"; fi
  done
  for seed in $(seq 1 "$seeds"); do [ -f "$work/carried-$level-$seed.tries" ] && won=$((won + 1)); done
  longest="$(longest "$level")"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$won" "$seeds" "$(printf '%s' "$fresh_seconds" | grep . | median)" \
    "$(printf '%s' "$carried_seconds" | grep . | median)" "${longest:--}" "$(stars "$level")"
}

echo "| level | fresh: wins/runs | median s | coins | upgrades | lost: castle/line | castle left in wins | carried: wins/runs | median s | coins | upgrades | lost: castle/line | castle left in wins | carried: won in ≤ 3 tries | carried: median stars | longest s |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for level in $levels; do
  won=0
  for seed in $(seq 1 "$seeds"); do [ -f "$work/carried-$level-$seed.tries" ] && won=$((won + 1)); done
  # Rows are built here, not in a subshell, so that their sums reach the lines below.
  row fresh "$level" >"$work/row-fresh"
  row carried "$level" >"$work/row-carried"
  echo "| $level | $(cat "$work/row-fresh") | $(cat "$work/row-carried") | $won/$seeds | $(stars "$level") | $(longest "$level") |"
done
echo
totals fresh
totals carried
for w in $variants; do
  for kind in "fresh-without-$w" "carried-without-$w"; do
    for level in $levels; do row "$kind" "$level" >/dev/null; done
    totals "$kind"
  done
done
echo
for seed in $(seq 1 "$seeds"); do
  store="$(cat "$work/carried-$seed.store" 2>/dev/null || true)"
  # Keys the store has never been given read as the level's own value.
  meat="$(field "$store" MeatRate)" cells="$(field "$store" GridIndex)" castle="$(field "$store" CastleHealth)"
  echo "carried store, seed $seed, at the end: meat rate ${meat:-as designed}, ${cells:-designed} cells," \
    "castle health ${castle:-as designed}, $(field "$store" CoinsCurrent) coins"
done

if [ -n "$picture" ]; then
  for level in $levels; do printf '%s\t%s\n' "$level" "$(numbers "$level")"; done >"$work/levels.tsv"
  last="$(tail -1 <<<"${levels// /$'\n'}")"
  # Before battles earn stars the column stays empty, and the key says so.
  stars_plot=', "" using 1:11 axes x1y2 with linespoints pt 7 ps 1.3 lw 2 lc rgb "#c9a227" title "carried, median stars"'
  no_stars=""
  if ! cut -f11 "$work/levels.tsv" | grep -qv '^-$'; then
    stars_plot=""
    no_stars='set label "carried, median stars:\nnone earned yet" at screen 0.78,0.80 font ",10" tc rgb "#8a7420"'
  fi
  # "-" is gnuplot's missing value: a level without a finished battle, or without stars, leaves a gap.
  gnuplot <<PLOT
set terminal pngcairo size 1000,820 font "DejaVu Sans,11"
set output "$picture"
set datafile separator "\t"
set datafile missing "-"
set multiplot layout 2,1 title "Balance: the autoplay over every level, $seeds seed$([ "$seeds" = 1 ] || echo s) a level" font ",14"
set key outside right top
set lmargin at screen 0.08
set rmargin at screen 0.70
set grid ytics lc rgb "#dddddd"
set xtics 1
set xrange [0.4:$last.6]
set xlabel "level"

set title "Levels won"
set yrange [0:105]
set ylabel "won (%)"
set y2range [0:3.15]
set y2tics 0,1,3
set y2label "stars"
set ytics nomirror
set style fill solid 0.85 border -1
$no_stars
w = 0.26
plot "$work/levels.tsv" using (\$1-w):(100*\$2/\$3):(w) with boxes lc rgb "#e07b39" title "fresh store, first try", \\
     "" using 1:(100*\$4/\$5):(w) with boxes lc rgb "#4f8fd6" title "carried store, first try", \\
     "" using (\$1+w):(100*\$6/\$7):(w) with boxes lc rgb "#2f6b3a" title "carried, won in 3 tries"$stars_plot
unset label

set title "Battle length"
unset y2tics
unset y2label
set yrange [0:*]
set ylabel "game seconds"
plot "$work/levels.tsv" using 1:8 with linespoints pt 7 lw 2 lc rgb "#e07b39" title "fresh, median", \\
     "" using 1:9 with linespoints pt 7 lw 2 lc rgb "#4f8fd6" title "carried, median", \\
     "" using 1:10 with points pt 2 ps 1.6 lw 2 lc rgb "#555555" title "longest battle", \\
     240 with lines dt 2 lw 1.5 lc rgb "#b03030" title "4 minutes"
unset multiplot
PLOT
  echo "balance: the picture is $picture"
fi
[ "$stalled" -eq 0 ]
