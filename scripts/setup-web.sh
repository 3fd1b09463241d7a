#!/usr/bin/env bash
# Installs what the browser build and its test need on top of scripts/setup.sh: Debian's emscripten,
# the tools that unpack Debian source packages and make SQLite's amalgamation, Chromium, WebKitGTK's
# WebDriver and Firefox ESR with a virtual X display, Mesa's software GL (WebGL there) and PulseAudio
# (a null sink is Firefox's sound device), and the browser test's npm packages.
# Idempotent: says nothing and touches nothing when all is present.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
packages=(emscripten node-acorn dpkg-dev tcl chromium
          webkit2gtk-driver firefox-esr xvfb libgl1-mesa-dri libegl-mesa0 pulseaudio pulseaudio-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with a Node.js that is not Debian's; only ask Debian for it when there is none.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The browser test's driver, at the versions in package-lock.json; it uses Debian's Chromium.
if [ ! -f "$root/tests/web/node_modules/puppeteer-core/package.json" ]; then
  echo "setup-web: installing the browser test's npm packages"
  (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
