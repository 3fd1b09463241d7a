#!/usr/bin/env bash
# Runs one libFuzzer target for SECONDS (default 60), starting from its seed corpus, in a clang
# build of its own (build/fuzz; address and UB sanitisers on). Inputs that find new paths go to
# build/fuzz/corpus-TARGET, crashes to build/fuzz/crashes-TARGET: once one is fixed, copy it into
# tests/fuzz/corpus/TARGET so the suite replays it for good. Extra arguments go to libFuzzer.
#   scripts/fuzz.sh content|store [SECONDS] [-jobs=N -workers=N ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh content|store [SECONDS] [libFuzzer flags]}"
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))
case "$target" in content | store) ;; *)
  echo "fuzz: no target \"$target\" (content, store)" >&2
  exit 2
  ;;
esac
"$root/scripts/setup.sh" fuzz
build="${BUILD_DIR:-$root/build/fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCD_FUZZ=ON -DCD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target "fuzz_$target" >/dev/null
corpus="$build/corpus-$target"
crashes="$build/crashes-$target"
mkdir -p "$corpus" "$crashes"
dict=()
[ -f "$root/tests/fuzz/$target.dict" ] && dict=(-dict="$root/tests/fuzz/$target.dict")
cd "$build"
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$crashes/" \
  -print_final_stats=1 "${dict[@]}" "$@" "$corpus" "$root/tests/fuzz/corpus/$target"
