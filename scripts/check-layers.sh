#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it. The order is the one the
# libraries link in (CD_GAME_FOLDERS in src/CMakeLists.txt, with platform at the bottom); a folder
# may include its own headers and those of any folder below. tests/<folder> keeps to the same rule,
# plus the test support; tests/e2e and app/ sit on top.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

folders=$(sed -n 's/^set(CD_GAME_FOLDERS \([a-z ]*\))$/\1/p' src/CMakeLists.txt | head -n 1)
[ -n "$folders" ] || { echo "check-layers: no CD_GAME_FOLDERS in src/CMakeLists.txt" >&2; exit 1; }
declare -A rank
i=0
for f in platform $folders; do
  rank[$f]=$i
  i=$((i + 1))
done

bad=0
# One line per include of a src/ folder: file:line:#include "folder/...".
check() {
  local dir=$1 own=$2
  local file line text target
  while IFS=: read -r file line text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)\/.*/\1/p' <<<"$text")
    [ -n "$target" ] && [ -n "${rank[$target]+x}" ] || continue
    if [ "${rank[$target]}" -gt "${rank[$own]}" ]; then
      echo "$file:$line: $own includes $target, which is above it: $(sed 's/^[[:space:]]*//' <<<"$text")"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$dir" --include='*.h' --include='*.cpp' || true)
}

for f in platform $folders; do
  [ -d "src/$f" ] && check "src/$f" "$f"
  [ -d "tests/$f" ] && check "tests/$f" "$f"
done
# Every folder of src/ must have its place in the order, or nothing would check it.
for d in src/*/; do
  f=$(basename "$d")
  if [ -z "${rank[$f]+x}" ]; then
    echo "src/$f: not in CD_GAME_FOLDERS (src/CMakeLists.txt), so its place in the order is unknown"
    bad=1
  fi
done

if [ $bad -ne 0 ]; then
  echo "check-layers: the order, bottom to top, is: platform $folders" >&2
  exit 1
fi
