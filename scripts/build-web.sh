#!/usr/bin/env bash
# Builds the game for browsers into build/web/ (castle-defence.html, .js, .wasm, .data and the
# offline files) with Debian's emscripten.
#
# Every library is built here as a static WebAssembly library from Debian's own source package of
# the version this machine has installed, and kept in a cache keyed by that version, the compiler's
# version and the recipe below: a second run only builds the game. The header-only libraries come
# from their installed -dev packages.
#
#   CD_WEB_CACHE   the cache (default ${XDG_CACHE_HOME:-~/.cache}/castle-defence-web)
#   BUILD_DIR      where the game is built (default build/web)
#   JOBS           parallel jobs (default: the number of cores)
#
# Sources are fetched with apt-get through a private configuration under the cache: the system's
# apt sources and package lists are never changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${CD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/castle-defence-web}"
out="${BUILD_DIR:-$root/build/web}"
jobs="${JOBS:-$(nproc)}"
# Bump to build every library again; a changed recipe already changes its own library's key.
recipe=1

"$root/scripts/setup-web.sh"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
started=$SECONDS

# emcc's JavaScript optimiser needs acorn, which Debian installs where the node on PATH may not look.
# No early-exiting grep here: dpkg would die of SIGPIPE and pipefail would end the script.
acorn="$(dpkg -L node-acorn | grep '/acorn/package.json$' || true)"
acorn="${acorn%%$'\n'*}"
[ -n "$acorn" ] && export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"
em_version="$(dpkg-query -W -f='${Version}' emscripten)"

log() { echo "build-web: $*" >&2; }

# ---- Debian sources through a private apt configuration ----------------------------------------

apt_dir="$cache/apt"
apt_opts=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)"
)
apt_ready=0

# deb-src twins of the machine's Debian entries, with the same signed-by keyring (apt refuses two
# entries for one archive that name different keyrings).
write_source_list() {
  local files=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  awk '
    function emit(uri, suite, comps, key) {
      if (uri !~ /debian/) return
      line = "deb-src " (key != "" ? "[signed-by=" key "] " : "") uri " " suite " " comps
      if (!(line in seen)) { seen[line] = 1; print line }
    }
    function flush(   n, i, s) {
      if (types ~ /(^| )deb( |$)/ && uris != "") {
        n = split(suites, s, " ")
        for (i = 1; i <= n; i++) emit(uris, s[i], comps, key)
      }
      types = uris = suites = comps = key = ""
    }
    FILENAME ~ /\.sources$/ {
      if (FNR == 1) flush()
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^#/) next
      f = tolower($1); sub(/:$/, "", f); $1 = ""; sub(/^ +/, "")
      if (f == "types") types = $0
      else if (f == "uris") uris = $0
      else if (f == "suites") suites = $0
      else if (f == "components") comps = $0
      else if (f == "signed-by") key = $0
      next
    }
    FILENAME !~ /\.sources$/ && $1 == "deb" {
      flush(); key = ""; i = 2
      if ($2 ~ /^\[/) {
        opts = ""
        for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
        if (match(opts, /signed-by=[^] ]+/)) key = substr(opts, RSTART + 10, RLENGTH - 10)
      }
      uri = $i; suite = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      emit(uri, suite, comps, key); key = ""
    }
    END { flush() }
  ' "${files[@]}" >"$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || { echo "build-web: no Debian entry in the apt sources" >&2; exit 1; }
}

apt_prepare() {
  [ $apt_ready -eq 1 ] && return
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  write_source_list
  log "reading the Debian source index"
  apt-get "${apt_opts[@]}" update -qq >"$apt_dir/update.log" 2>&1 ||
    { cat "$apt_dir/update.log" >&2; exit 1; }
  apt_ready=1
}

# Version of the source package behind an installed binary package, else the newest known source.
source_version() {
  local src="$1" bin="$2" v
  v="$(dpkg-query -W -f='${db:Status-Abbrev}|${source:Version}' "$bin" 2>/dev/null || true)"
  if [[ "$v" == ii* ]]; then
    echo "${v#*|}"
    return
  fi
  apt_prepare
  apt-cache "${apt_opts[@]}" showsrc "$src" | awk '/^Version:/ { print $2; exit }'
}

# Unpacks SRC=VERSION (Debian patches applied) into a fresh folder and prints its path.
fetch_source() {
  local src="$1" ver="$2" dir="$cache/work/$1"
  apt_prepare
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$src=$ver" >"$dir.log" 2>&1) ||
    { cat "$dir.log" >&2; exit 1; }
  find "$dir" -mindepth 1 -maxdepth 1 -type d -print -quit
}

# ---- the libraries ------------------------------------------------------------------------------

prefixes=()

# [opt=-Os] cmake_dep SRC_DIR PREFIX ARGS...: configures, builds and installs one CMake project, at
# -O2 unless the recipe asks for smaller code (`opt`): a library whose speed no frame feels is built
# for size, since every byte of it is downloaded on a first visit.
cmake_dep() {
  local srcdir="$1" prefix="$2"
  shift 2
  local find_root level="${opt:--O2}"
  find_root="$(IFS=';' && echo "${prefixes[*]:-}")"
  emcmake cmake -S "$srcdir" -B "$srcdir/web-build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_C_FLAGS_RELEASE=$level -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=$level -DNDEBUG" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$find_root" -DCMAKE_PREFIX_PATH="$find_root" "$@"
  cmake --build "$srcdir/web-build" -j "$(((jobs + 1) / 2))"
  cmake --install "$srcdir/web-build"
}

recipe_sdl2() {
  # No joysticks, haptics, sensors or power status: the game reads none of them in a browser (its
  # vibration finds no device and stays silent, as on a desktop without one). No YUV surfaces or
  # textures either: every pixel the game makes is RGBA.
  opt=-Os cmake_dep "$1" "$2" -DCMAKE_C_FLAGS=-DSDL_HAVE_YUV=0 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF
}
recipe_sdl2_image() {
  # nanosvg (bundled) for the art, stb for PNG (art may be a PNG, and screenshots are written as
  # PNG); nothing that needs another library.
  cmake_dep "$1" "$2" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
}
recipe_freetype() {
  # Only what SDL_ttf needs for one TrueType font: its driver, the sfnt tables and the anti-aliased
  # rasteriser (outlines are FreeType's stroker, in its base). The linker drops the other modules'
  # code once nothing registers them; the options below drop what the TrueType driver would bring
  # for fonts we do not ship (variations, colour layers, embedded bitmaps, Mac resource forks).
  cat >"$1/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  sed -i -E 's@^#define (FT_CONFIG_OPTION_USE_ZLIB|TT_CONFIG_OPTION_GX_VAR_SUPPORT|TT_CONFIG_OPTION_BDF|TT_CONFIG_OPTION_COLOR_LAYERS|TT_CONFIG_OPTION_EMBEDDED_BITMAPS|FT_CONFIG_OPTION_MAC_FONTS|FT_CONFIG_OPTION_INCREMENTAL|FT_CONFIG_OPTION_POSTSCRIPT_NAMES|FT_CONFIG_OPTION_ADOBE_GLYPH_LIST)$@/* & */@' \
    "$1/include/freetype/config/ftoption.h"
  opt=-Os cmake_dep "$1" "$2" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
}
recipe_sdl2_ttf() {
  opt=-Os cmake_dep "$1" "$2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}
recipe_sdl2_mixer() {
  # Every sound and theme the game ships is synthesised, and a clip that names a WAV file is read by
  # SDL's own loader: no music decoders (the WAVE option is SDL_mixer's WAV music, not its chunks).
  cmake_dep "$1" "$2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=OFF
}
recipe_box2d() {
  cmake_dep "$1" "$2" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
recipe_sqlite() {
  # The amalgamation is generated from the full source tree (needs tclsh and a host compiler), with
  # the options that leave parts of the SQL language out given to the parser generator as well.
  local srcdir="$1" prefix="$2"
  # One thread and no shared-memory WAL: the browser's file system is a single in-memory process
  # whose files are written back to IndexedDB as a whole. Then everything the settings store never
  # asks for (it keeps one table of keys; it attaches a damaged file to copy its values, checks a
  # file's integrity and sets its journal; see platform/SettingsStore.cpp).
  local options="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_OMIT_DEPRECATED
    -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_JSON -DSQLITE_OMIT_WINDOWFUNC
    -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE
    -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_AUTOINCREMENT -DSQLITE_OMIT_AUTOVACUUM -DSQLITE_OMIT_COMPLETE
    -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_DESERIALIZE -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_FOREIGN_KEY
    -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_SHARED_CACHE
    -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_TRACE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_VIRTUALTABLE
    -DSQLITE_OMIT_CTE -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_UPSERT
    -DSQLITE_OMIT_GENERATED_COLUMNS -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_OMIT_FLAG_PRAGMAS
    -DSQLITE_OMIT_COMPOUND_SELECT -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_CHECK -DSQLITE_OMIT_AUTOMATIC_INDEX
    -DSQLITE_OMIT_XFER_OPT -DSQLITE_OMIT_POPEN -DSQLITE_OMIT_SEH -DSQLITE_OMIT_HEX_INTEGER
    -DSQLITE_OMIT_CASE_SENSITIVE_LIKE_PRAGMA -DSQLITE_OMIT_BLOB_LITERAL -DSQLITE_UNTESTABLE"
  (cd "$srcdir" && mkdir -p amalgamation && cd amalgamation && ../configure --quiet >/dev/null &&
    make -s OPTS="$(echo $options)" sqlite3.c sqlite3.h >/dev/null)
  mkdir -p "$prefix/include" "$prefix/lib"
  # shellcheck disable=SC2086
  emcc -Os -DNDEBUG $options -c "$srcdir/amalgamation/sqlite3.c" -o "$srcdir/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$srcdir/sqlite3.o"
  cp "$srcdir/amalgamation/sqlite3.h" "$prefix/include/"
}

# dep NAME SOURCE BINARY [NAME of a library it needs...]: finds the library in the cache, or starts
# its build in the background (see wait_deps). CMake's configure checks run one at a time, so
# libraries that do not need each other are built side by side.
pending=()
dep() {
  local name="$1" src="$2" bin="$3"
  shift 3
  local ver key prefix needed
  ver="$(source_version "$src" "$bin")"
  [ -n "$ver" ] || { echo "build-web: no source version for $src" >&2; exit 1; }
  # The recipe's own text is part of the key, so a changed recipe (other options, other modules)
  # never finds a library built by the old one.
  key="$name-$ver-em$em_version-r$recipe-$(declare -f "recipe_$name" cmake_dep | sha256sum | cut -c1-8)"
  for needed in "$@"; do key="$key+${dep_keys[$needed]}"; done
  key="$(echo "$key" | tr -c 'A-Za-z0-9.+_\n-' '_')"
  # Long keys (a library that needs several) are shortened.
  [ ${#key} -gt 120 ] && key="$name-$ver-$(echo "$key" | sha256sum | cut -c1-16)"
  prefix="$cache/lib/$key"
  dep_keys[$name]="$key"
  if [ ! -f "$prefix/.done" ]; then
    log "building $name $ver from Debian's source package $src"
    rm -rf "$prefix"
    apt_prepare
    local srcdir
    srcdir="$(fetch_source "$src" "$ver")"
    (
      t0=$SECONDS
      if "recipe_$name" "$srcdir" "$prefix" >"$cache/work/$name-build.log" 2>&1; then
        rm -rf "$cache/work/$src"
        echo "$key" >"$prefix/.done"
        log "built $name in $((SECONDS - t0)) s"
      else
        tail -40 "$cache/work/$name-build.log" >&2
        echo "build-web: $name failed; log: $cache/work/$name-build.log" >&2
        exit 1
      fi
    ) &
    pending+=($!)
  fi
  prefixes+=("$prefix")
}

wait_deps() {
  local pid failed=0
  for pid in "${pending[@]}"; do wait "$pid" || failed=1; done
  pending=()
  [ $failed -eq 0 ] || exit 1
}

# Headers of header-only libraries, copied from their installed -dev packages.
headers() {
  local name="$1" bin="$2" ver prefix
  ver="$(dpkg-query -W -f='${Version}' "$bin")"
  prefix="$cache/lib/$name-$(echo "$ver" | tr -c 'A-Za-z0-9.+_\n-' '_')"
  if [ ! -f "$prefix/.done" ]; then
    rm -rf "$prefix" && mkdir -p "$prefix/include"
    dpkg -L "$bin" | grep '^/usr/include/' | while read -r f; do
      [ -f "$f" ] || continue
      mkdir -p "$prefix/include/$(dirname "${f#/usr/include/}")"
      cp "$f" "$prefix/include/${f#/usr/include/}"
    done
    touch "$prefix/.done"
  fi
  prefixes+=("$prefix")
}

declare -A dep_keys
mkdir -p "$cache/work"
# Sources are fetched in the foreground (one apt-get at a time), builds go on behind.
dep sdl2 libsdl2 libsdl2-dev
dep freetype freetype libfreetype-dev
dep box2d box2d libbox2d-dev
dep sqlite sqlite3 libsqlite3-dev
wait_deps
dep sdl2_image libsdl2-image libsdl2-image-dev sdl2
dep sdl2_ttf libsdl2-ttf libsdl2-ttf-dev sdl2 freetype
dep sdl2_mixer libsdl2-mixer libsdl2-mixer-dev sdl2
wait_deps
headers nlohmann_json nlohmann-json3-dev
headers glm libglm-dev
headers tweeny libtweeny-dev
log "libraries ready after $((SECONDS - started)) s"

# ---- the game ----------------------------------------------------------------------------------

t0=$SECONDS
mkdir -p "$out"
# The game for size too: a page's frame is mostly drawing, and the game's own code at -Os measured no
# slower in a battle than at -O3, 0.1 MB smaller gzipped.
emcmake cmake -S "$root" -B "$out/obj" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG" -DCD_TESTS=OFF \
  -DCD_BENCH=OFF -DCD_WEB_OUT="$out" -DCD_WEB_PREFIXES="$(IFS=';' && echo "${prefixes[*]}")" >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log" >&2; exit 1; }
cmake --build "$out/obj" --target castle-defence -j "$jobs"
log "game built in $((SECONDS - t0)) s, $((SECONDS - started)) s in all"
# Each file also gzipped beside it, for a server that sends it compressed (scripts/serve-web.mjs).
for f in "$out"/castle-defence.{html,js,wasm,data} "$out"/{sw.js,manifest.webmanifest,icon.svg,privacy.html,terms.html}; do
  if [ -f "$f" ]; then gzip -9 -n -k -f "$f"; fi
done
for f in "$out"/castle-defence.{html,js,wasm,data}; do
  printf 'build-web: %-32s %9d bytes, %9d gzipped\n' "${f#"$out"/}" "$(stat -c %s "$f")" "$(stat -c %s "$f.gz")"
done
