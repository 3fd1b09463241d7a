#!/usr/bin/env bash
# Set-up to first frame, headless: the median wall time of `castle-defence --headless --frames 1`
# less that of `--help` (process start and exit alone), over RUNS runs each.
#   bench/startup_bench.sh path/to/castle-defence [RUNS]
set -euo pipefail
exe="$1"
runs="${2:-15}"
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
time_ms() {
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s%N)
    echo $(((e - s) / 1000))
}
frame=$(for _ in $(seq "$runs"); do time_ms "$exe" --headless --store :memory: --frames 1; done | median)
bare=$(for _ in $(seq "$runs"); do time_ms "$exe" --help; done | median)
awk -v f="$frame" -v b="$bare" 'BEGIN { printf "first frame %.1f ms, process alone %.1f ms, set-up %.1f ms\n", f / 1000, b / 1000, (f - b) / 1000 }'
