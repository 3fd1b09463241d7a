#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need; `setup.sh fuzz` adds
# clang and its libFuzzer runtime for scripts/fuzz.sh, `setup.sh balance` gnuplot for the picture
# of scripts/balance.sh (CI needs neither).
# Idempotent: says nothing and touches nothing when all is present.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libtweeny-dev libglm-dev nlohmann-json3-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format jq
)
[ "${1:-}" = "fuzz" ] && packages+=(clang libclang-rt-dev)
[ "${1:-}" = "balance" ] && packages+=(gnuplot-nox)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
