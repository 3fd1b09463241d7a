#!/usr/bin/env bash
# The full figure for the settings store under SIGKILL: CUTS writers (default 1,000) killed at
# random moments, each cut checked for lost acknowledged writes, unreadable stores and coin totals
# that disagree. CD_CRASH_SEED replays a run; BUILD_DIR chooses the build (e.g. a sanitiser one).
#   scripts/crash-store.sh [CUTS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/test}"
cuts="${1:-1000}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target test_reliability >/dev/null
CD_CRASH_CUTS="$cuts" "$build/tests/test_reliability" --gtest_filter='StoreCrash.*' --gtest_brief=1
