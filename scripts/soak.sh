#!/usr/bin/env bash
# Soak runs of the real game, headless.
#   battles: BATTLES held battles in a row (default 50) on one store, the levels in turn, in the
#            address/UB/leak sanitiser build: every run must end cleanly with no sanitiser report.
#   long:    one held battle of LONG game seconds (default 1800, half an hour) on a castle that
#            cannot fall, with waves all along, in the normal build, checked at minute 1 and at a
#            third, two thirds and the whole of it: the game's peak resident memory (sampled every
#            SAMPLE seconds of wall time), the wall time per game minute, the troops and the scene
#            objects. Memory must stay under MAX_RSS_MB and stop growing once the field has filled,
#            the objects too, and the last stretch's pace within SLOWDOWN times the first minute's.
#   autoplay: BATTLES autoplay battles (default 200) in the normal build, on CHAINS settings files
#            (default 2, played side by side) each carried from battle to battle and run to run, so the
#            levels come in turn and then at random with what the earlier battles bought: every
#            battle must end (won or lost) within BUDGET game seconds (default 600), with no error
#            line. It prints the longest. STORE starts every chain from a copy of that file.
#   scripts/soak.sh [battles|long|autoplay|all] [BATTLES] [LONG]
# Exit code 0 when every check held. BUILD_ASAN / BUILD_DIR choose the build folders; "all" runs
# battles and long.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
part="${1:-all}"
battles="${2:-}"
long="${3:-1800}"
sample="${SAMPLE:-0.5}"
max_rss_mb="${MAX_RSS_MB:-300}"
slowdown="${SLOWDOWN:-3}"
case "$part" in battles | long | autoplay | all) ;; *)
  echo "soak: no part \"$part\" (battles, long, autoplay, all)" >&2
  exit 2
  ;;
esac
"$root/scripts/setup.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/cd-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0

now_ms() { date +%s%3N; }

summary_field() { # the value of "key" in the run's summary line (numbers and plain strings only)
  sed -n "s/.*\"$2\":\"\{0,1\}\([^,\"}]*\).*/\1/p" <<<"$1" | head -1
}

soak_battles() {
  local build="${BUILD_ASAN:-$root/build/asan}" battles="${battles:-50}"
  cmake -S "$root" -B "$build" -DCD_SANITIZE=ON -DCD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target castle-defence >/dev/null
  local bin="$build/app/castle-defence" store="$work/battles/settings.db"
  mkdir -p "$work/battles"
  local wins=0 fails=0 unfinished=0 bad=0 start_all=$SECONDS
  echo "soak: $battles held battles in a row under the sanitisers"
  for ((i = 1; i <= battles; i++)); do
    local level=$(((i - 1) % 5 + 1)) err="$work/battles/stderr-$i" start=$SECONDS rc=0 out
    out="$(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" --headless --store "$store" --level "$level" --hold --seconds 600 --seed "$i" 2>"$err")" || rc=$?
    local result seconds
    result="$(summary_field "$out" result)"
    seconds="$(summary_field "$out" seconds)"
    if [ "$rc" -ne 0 ] || grep -qE 'Sanitizer|runtime error|\[error\]' "$err" || [ -z "$result" ]; then
      bad=$((bad + 1))
      echo "soak: battle $i (level $level) FAILED: exit $rc"
      grep -E 'Sanitizer|runtime error|\[error\]' "$err" | head -5 || true
      continue
    fi
    case "$result" in win) wins=$((wins + 1)) ;; fail) fails=$((fails + 1)) ;; *) unfinished=$((unfinished + 1)) ;; esac
    echo "soak: battle $i: level $level, $result after $seconds game seconds, $((SECONDS - start)) s"
  done
  echo "soak: $battles battles in $((SECONDS - start_all)) s: $wins won, $fails lost, $unfinished unfinished," \
    "$bad with a crash, an error line or a sanitiser report"
  [ "$bad" -eq 0 ] || failed=1
}

# One game run of the long battle to `seconds`; sets run_wall (ms), run_peak (MB) and run_out.
long_run() {
  local bin="$1" seconds="$2" start pid rss
  start="$(now_ms)"
  "$bin" --headless --content "$work/content" --store :memory: --level 1 --hold --seconds "$seconds" --seed 7 \
    >"$work/long/out" 2>"$work/long/err" &
  pid=$!
  run_peak=0
  while kill -0 "$pid" 2>/dev/null; do
    rss="$(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || true)"
    [ -z "$rss" ] || [ "$rss" -le "$run_peak" ] || run_peak="$rss"
    sleep "$sample"
  done
  local rc=0
  wait "$pid" || rc=$?
  run_wall=$(($(now_ms) - start))
  run_out="$(tail -1 "$work/long/out")"
  if [ "$rc" -ne 0 ] || grep -q '\[error\]' "$work/long/err"; then
    echo "soak: the battle to $seconds s did not end cleanly (exit $rc)"
    grep '\[error\]' "$work/long/err" | head -5 || true
    failed=1
  fi
  if [ "$(summary_field "$run_out" result)" != "none" ]; then
    echo "soak: the battle to $seconds s ended ($(summary_field "$run_out" result)) before its time"
    failed=1
  fi
}

soak_long() {
  local build="${BUILD_DIR:-$root/build/test}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target castle-defence >/dev/null
  local bin="$build/app/castle-defence"
  # Castles that cannot fall, fighting all along: level 1 with health no battle of this length wears
  # down on either side, and its waves over and over as many times as a level may list them (100), their zombies
  # spread out so that the waves last the whole battle: zombies keep coming, fall and come back out
  # of their pool, and an offer opens between each two waves.
  cp -r "$root/content" "$work/content"
  jq --argjson long "$long" '.gameManager.baseCastleHealth = 1000000 | .castles.enemyCastleHealth = 1000000 |
      .waves as $w |
      .waves = [range(100) | $w[. % ($w | length)] | .spawnDelta = ($long * 0.8 / 100 / .numberOfZombies)]' \
    "$root/content/levels/level01.json" >"$work/content/levels/level01.json"
  mkdir -p "$work/long"

  # The game runs its fixed step as fast as it can headless, so half an hour of battle takes well
  # under a minute. The same seed plays the same battle, so a run to minute 10 is the first ten
  # minutes of the run to minute 30: one run per checkpoint gives memory and pace at each.
  echo "soak: one held battle of $long game seconds on a castle that cannot fall, checked at minutes 1, 10, 20 and 30"
  printf 'soak: %8s %9s %11s %9s %7s %7s %7s %7s %9s\n' "minute" "peak MB" "ms/minute" "wave" "kills" \
    "thrown" "troops" "objects" "wall s"
  local checkpoints=(60) c
  for c in $((long / 3)) $((2 * long / 3)) "$long"; do [ "$c" -le "${checkpoints[-1]}" ] || checkpoints+=("$c"); done
  local prev_seconds=0 prev_wall=0 first_pace=0 last_pace=0 mid_peak=0 mid_objects=0 peak=0 objects=0
  for c in "${checkpoints[@]}"; do
    long_run "$bin" "$c"
    local pace=$(((run_wall - prev_wall) * 60 / (c - prev_seconds)))
    [ "$first_pace" -gt 0 ] || first_pace="$pace"
    last_pace="$pace"
    peak="$run_peak"
    objects="$(summary_field "$run_out" sceneObjects)"
    if [ "$c" -eq "${checkpoints[1]:-$c}" ]; then
      mid_peak="$peak"
      mid_objects="$objects"
    fi
    printf 'soak: %8s %9s %11s %9s %7s %7s %7s %7s %9s\n' "$((c / 60))" "$peak" "$pace" \
      "$(sed -n 's/.*"wave":\(\[[0-9]*,[0-9]*\]\).*/\1/p' <<<"$run_out")" \
      "$(summary_field "$run_out" kills)" "$(summary_field "$run_out" troopsThrown)" \
      "$(summary_field "$run_out" troopsOnField)" "$objects" "$((run_wall / 1000))"
    prev_seconds="$c"
    prev_wall="$run_wall"
  done
  echo "soak: ms/minute is the wall time per game minute since the checkpoint before"
  if [ "$peak" -gt "$max_rss_mb" ]; then
    echo "soak: memory rose to ${peak} MB, past ${max_rss_mb} MB"
    failed=1
  fi
  # Once the field has filled (the first checkpoint after minute 1), nothing should grow.
  if [ "$peak" -gt $((mid_peak + mid_peak / 10 + 2)) ]; then
    echo "soak: memory grew from ${mid_peak} MB to ${peak} MB after the field had filled"
    failed=1
  fi
  if [ -n "$objects" ] && [ -n "$mid_objects" ] && [ "$objects" -gt $((mid_objects + mid_objects / 20)) ]; then
    echo "soak: the scenes grew from ${mid_objects} to ${objects} objects after the field had filled"
    failed=1
  fi
  if [ "$last_pace" -gt $((slowdown * first_pace)) ]; then
    echo "soak: the battle slowed down: ${last_pace} ms a game minute at the end, ${first_pace} ms at first"
    failed=1
  fi
}

# One chain of the autoplay soak: runs of up to 10 battles on one store until it has played its share.
# Writes each battle's line to $work/auto/chain-N.lines and each run's problems to chain-N.bad.
autoplay_chain() {
  local bin="$1" chain="$2" share="$3" budget="$4" dir="$work/auto"
  local store="$dir/chain-$chain.db" played=0 run=0
  [ -z "${STORE:-}" ] || cp "$STORE" "$store"
  while [ "$played" -lt "$share" ]; do
    local n=$((share - played < 10 ? share - played : 10)) rc=0 err="$dir/chain-$chain-$run.err"
    run=$((run + 1))
    "$bin" --headless --content "$dir/content" --autoplay --store "$store" --seed "$((chain * 1000 + run))" \
      --battles "$n" --battle-seconds "$budget" --seconds "$((n * budget + 60))" >"$dir/run.$chain" 2>"$err" || rc=$?
    grep '^{' "$dir/run.$chain" >>"$dir/chain-$chain.lines" || true
    local lines
    lines="$(grep -c '^{' "$dir/run.$chain" || true)"
    if [ "$rc" -ne 0 ] || grep -q '\[error\]' "$err" || [ "$lines" -ne "$n" ]; then
      echo "chain $chain run $run: exit $rc, $lines of $n battles, $(grep -c '\[error\]' "$err" || true) error lines" \
        >>"$dir/chain-$chain.bad"
      grep '\[error\]' "$err" | head -3 >>"$dir/chain-$chain.bad" || true
    fi
    played=$((played + n))
  done
}

soak_autoplay() {
  local build="${BUILD_DIR:-$root/build/test}" total="${battles:-200}" chains="${CHAINS:-2}" budget="${BUDGET:-600}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target castle-defence >/dev/null
  local bin="$work/auto/castle-defence" start=$SECONDS c
  mkdir -p "$work/auto"
  # Copies, so that a build or an edit meanwhile does not change the run halfway.
  cp "$build/app/castle-defence" "$bin"
  cp -r "$root/content" "$work/auto/content"
  echo "soak: $total autoplay battles on $chains carried settings files, each within $budget game seconds"
  for ((c = 1; c <= chains; c++)); do
    autoplay_chain "$bin" "$c" $(((total + chains - c) / chains)) "$budget" &
  done
  wait
  cat "$work/auto"/chain-*.lines >"$work/auto/all"
  local played wins fails unfinished over longest levels
  played="$(grep -c . "$work/auto/all" || true)"
  wins="$(grep -c '"result":"win"' "$work/auto/all" || true)"
  fails="$(grep -c '"result":"fail"' "$work/auto/all" || true)"
  unfinished=$((played - wins - fails))
  over="$(sed -n 's/.*"seconds":\([0-9.]*\).*/\1/p' "$work/auto/all" | awk -v b="$budget" '$1 > b { n++ } END { print n + 0 }')"
  longest="$(sed -n 's/^{"level":\([0-9]*\),"result":"\([a-z]*\)","seconds":\([0-9.]*\).*/\3 s (level \1, \2)/p' "$work/auto/all" |
    sort -n | tail -1)"
  levels="$(sed -n 's/^{"level":\([0-9]*\).*/\1/p' "$work/auto/all" | sort -n | uniq -c | awk '{printf "%s%d:%d", (NR > 1 ? " " : ""), $2, $1}')"
  echo "soak: $played battles in $((SECONDS - start)) s: $wins won, $fails lost, $unfinished unfinished, $over past the budget"
  echo "soak: battles by level (level:count): $levels"
  echo "soak: the longest battle: ${longest:-none}"
  if [ -n "$(cat "$work/auto"/chain-*.bad 2>/dev/null)" ]; then
    cat "$work/auto"/chain-*.bad
    failed=1
  fi
  if [ "$played" -ne "$total" ] || [ "$unfinished" -ne 0 ] || [ "$over" -ne 0 ]; then
    grep -v '"result":"\(win\|fail\)"' "$work/auto/all" | head -3 || true
    failed=1
  fi
}

case "$part" in
  battles) soak_battles ;;
  long) soak_long ;;
  autoplay) soak_autoplay ;;
  all)
    soak_battles
    soak_long
    ;;
esac
exit "$failed"
