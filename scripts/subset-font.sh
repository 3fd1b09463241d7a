#!/usr/bin/env bash
# Makes content/fonts/DejaVuSans-Bold.ttf: Debian's DejaVu Sans Bold (fonts-dejavu-core) cut down
# to the characters below, which is all the game draws (tests/content/test_font.cpp checks every
# content file against it; the full block U+2588 is a test's solid glyph). The whole font is 0.71 MB, most of a first visit's download in a
# browser; the subset is about 42 kB.
#
# Text must look exactly as with the whole font: the glyphs, their hinting and the legacy kerning
# table are kept as they are. One thing is put back by hand: the subsetter drops the whole font's
# empty 'kern' feature of the default script, and without it HarfBuzz (the desktop's SDL_ttf) would
# fall back to the legacy table and kern pairs the whole font leaves alone.
#
# Needs fonttools (installed when missing). Add characters to CHARACTERS when content needs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
CHARACTERS="U+0020-007E,U+00A0,U+00B0,U+00B2,U+00D7,U+2013,U+2014,U+2026,U+2192,U+2588"
source_font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
out="$root/content/fonts/DejaVuSans-Bold.ttf"

missing=()
[ -f "$source_font" ] || missing+=(fonts-dejavu-core)
command -v pyftsubset >/dev/null || missing+=(fonttools)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
pyftsubset "$source_font" --unicodes="$CHARACTERS" --layout-features='*' --legacy-kern --name-IDs='*' \
  --name-legacy --name-languages='*' --notdef-outline --output-file="$scratch/subset.ttf" 2>/dev/null
# fonttools' own Python (Debian's), whichever python3 comes first on PATH.
"$(head -1 "$(command -v pyftsubset)" | sed 's/^#!//')" - "$scratch/subset.ttf" "$out" <<'EOF'
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
font = TTFont(sys.argv[1])
gpos = font['GPOS'].table
record = ot.FeatureRecord()
record.FeatureTag = 'kern'
record.Feature = ot.Feature()
record.Feature.FeatureParams = None
record.Feature.LookupListIndex = []
record.Feature.LookupCount = 0
gpos.FeatureList.FeatureRecord.append(record)
gpos.FeatureList.FeatureCount = len(gpos.FeatureList.FeatureRecord)
for script in gpos.ScriptList.ScriptRecord:
    if script.ScriptTag == 'DFLT':
        script.Script.DefaultLangSys.FeatureIndex.append(gpos.FeatureList.FeatureCount - 1)
        script.Script.DefaultLangSys.FeatureCount += 1
font.save(sys.argv[2])
EOF
echo "subset-font: $(stat -c %s "$out") bytes in $out"
