#!/usr/bin/env bash
# Soak runs of the real game, headless.
#   battles: BATTLES held battles in a row (default 50) on one store, the levels in turn, in the
#            address/UB/leak sanitiser build: every run must end cleanly with no sanitiser report.
#   long:    one held battle of LONG game seconds (default 1800, half an hour) on a castle that
#            cannot fall, in the normal build, sampling the game's resident memory every SAMPLE
#            seconds of wall time. Memory must stay under MAX_RSS_MB and the average wall time per
#            game second under SLOWDOWN times that of the battle's first minute.
#   scripts/soak.sh [battles|long|all] [BATTLES] [LONG]
# Exit code 0 when every check held. BUILD_ASAN / BUILD_DIR choose the build folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
part="${1:-all}"
battles="${2:-50}"
long="${3:-1800}"
sample="${SAMPLE:-10}"
max_rss_mb="${MAX_RSS_MB:-300}"
slowdown="${SLOWDOWN:-3}"
case "$part" in battles | long | all) ;; *)
  echo "soak: no part \"$part\" (battles, long, all)" >&2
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
  local build="${BUILD_ASAN:-$root/build/asan}"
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

soak_long() {
  local build="${BUILD_DIR:-$root/build/test}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target castle-defence >/dev/null
  local bin="$build/app/castle-defence"
  # A castle that cannot fall: level 1 with health no battle of this length wears down.
  cp -r "$root/content" "$work/content"
  sed -i 's/"baseCastleHealth": *[0-9]*/"baseCastleHealth": 1000000/' "$work/content/levels/level01.json"
  mkdir -p "$work/long"

  # The first game minute sets the pace the long run is held to.
  local start
  start="$(now_ms)"
  "$bin" --headless --content "$work/content" --store :memory: --level 1 --hold --seconds 60 --seed 7 \
    >/dev/null 2>&1
  local minute=$(($(now_ms) - start))

  echo "soak: one held battle of $long game seconds on a castle that cannot fall (its first minute: ${minute} ms)"
  start="$(now_ms)"
  "$bin" --headless --content "$work/content" --store :memory: --level 1 --hold --seconds "$long" --seed 7 \
    >"$work/long/out" 2>"$work/long/err" &
  local pid=$! peak=0 first=0 rss
  while kill -0 "$pid" 2>/dev/null; do
    rss="$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || true)"
    if [ -n "$rss" ]; then
      [ "$first" -gt 0 ] || first="$rss"
      [ "$rss" -le "$peak" ] || peak="$rss"
      echo "soak:   $((($(now_ms) - start) / 1000)) s: ${rss} MB"
    fi
    sleep "$sample"
  done
  local rc=0
  wait "$pid" || rc=$?
  local wall=$(($(now_ms) - start)) out
  out="$(tail -1 "$work/long/out")"
  local result seconds
  result="$(summary_field "$out" result)"
  seconds="$(summary_field "$out" seconds)"
  echo "soak: the long battle ended with exit $rc, result ${result:-?} after ${seconds:-?} game seconds in" \
    "$((wall / 1000)) s ($((wall * 60 / long)) ms a game minute); memory ${first} MB at first, ${peak} MB at most"
  if [ "$rc" -ne 0 ] || grep -q '\[error\]' "$work/long/err"; then
    echo "soak: the long battle did not end cleanly"
    grep '\[error\]' "$work/long/err" | head -5 || true
    failed=1
  fi
  if [ "$result" != "none" ]; then
    echo "soak: the battle ended ($result) before its time: the castle fell"
    failed=1
  fi
  if [ "$peak" -gt "$max_rss_mb" ]; then
    echo "soak: memory rose to ${peak} MB, past ${max_rss_mb} MB"
    failed=1
  fi
  # Average wall time per game second against the first minute's.
  if [ $((wall * 60)) -gt $((slowdown * minute * long)) ]; then
    echo "soak: the battle slowed down: $((wall * 60 / long)) ms a game minute on average, ${minute} ms at first"
    failed=1
  fi
}

[ "$part" = long ] || soak_battles
[ "$part" = battles ] || soak_long
exit "$failed"
