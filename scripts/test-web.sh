#!/usr/bin/env bash
# The browser build's checks: builds it (scripts/build-web.sh), compares the float text of its
# <charconv> with the desktop's over a large table, and plays it in Debian's Chromium
# (tests/web/browser-test.mjs), then in WebKitGTK and Firefox ESR (tests/web/engine-test.mjs),
# against the desktop binary in NATIVE (default build/test's). ENGINES (default "webkit firefox")
# picks the other engines; every engine runs even when one fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${BUILD_DIR:-$root/build/web}"
native="${NATIVE:-$root/build/test/app/castle-defence}"
started=$SECONDS
BUILD_DIR="$web" "$root/scripts/build-web.sh"

echo "test-web: float text against the desktop's"
# No early-exiting grep here: dpkg would die of SIGPIPE and pipefail would end the script.
acorn="$(dpkg -L node-acorn | grep '/acorn/package.json$' || true)"
acorn="${acorn%%$'\n'*}"
export NODE_PATH="$(dirname "$(dirname "$acorn")")"
table="$web/charconv"
mkdir -p "$table"
g++ -std=c++20 -O2 -o "$table/native" "$root/tests/web/charconv_table.cpp"
em++ -std=c++20 -O2 -isystem "$root/src/platform/web/compat" -sENVIRONMENT=node \
  -o "$table/web.js" "$root/tests/web/charconv_table.cpp"
"$table/native" >"$table/native.txt"
node --no-experimental-fetch "$table/web.js" >"$table/web.txt"
if ! cmp -s "$table/native.txt" "$table/web.txt"; then
  diff "$table/native.txt" "$table/web.txt" | head -20 >&2
  echo "test-web: the browser build's float text differs from the desktop's" >&2
  exit 1
fi
echo "test-web: $(wc -l <"$table/native.txt") lines identical"

echo "test-web: browser test"
cd "$root/tests/web"
native_args=()
[ -x "$native" ] && native_args=(--native "$native")
failed=()
node browser-test.mjs --web "$web" --content "$root/content" --out "$web/screenshots" "${native_args[@]}" ||
  failed+=(chromium)
for engine in ${ENGINES-webkit firefox}; do
  echo "test-web: $engine"
  node engine-test.mjs --engine "$engine" --web "$web" --out "$web/screenshots" "${native_args[@]}" ||
    failed+=("$engine")
done
echo "test-web: done in $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-web: failed in ${failed[*]}" >&2
  exit 1
fi
