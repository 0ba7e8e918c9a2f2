#!/usr/bin/env bash
# Makes tests/data/fonts/DejaVuSans-subset.ttf, a 1.4 KB font for the font-atlas tests and the font fuzzer:
# Debian's DejaVu Sans cut down to .notdef, space, "A", "g", the pound sign and "é" (a composite glyph),
# without hinting or layout tables, and writes its licence beside it.
# Developer tool (needs fonts-dejavu-core and python3-fonttools); the results are committed.
set -euo pipefail
cd "$(dirname "$0")/.."

SRC=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
COPYRIGHT=/usr/share/doc/fonts-dejavu-core/copyright
OUT=tests/data/fonts/DejaVuSans-subset.ttf
for f in "$SRC" "$COPYRIGHT"; do
  [ -f "$f" ] || { echo "make_font_fixture.sh: missing $f (apt-get install fonts-dejavu-core)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import fontTools' 2>/dev/null ||
  { echo "make_font_fixture.sh: fontTools is missing (apt-get install python3-fonttools)" >&2; exit 1; }

mkdir -p "$(dirname "$OUT")"
/usr/bin/python3 -m fontTools.subset "$SRC" --text="Ag £é" --no-hinting --layout-features='' \
  --name-IDs=0,1,2 --name-languages=1033 --drop-tables+=FFTM,GDEF,GPOS,GSUB,kern,MATH --output-file="$OUT"
{
  echo "Licence of tests/data/fonts/DejaVuSans-subset.ttf, a subset (six glyphs, no hinting) of DejaVu Sans"
  echo "from Debian's fonts-dejavu-core, made by tools/make_font_fixture.sh."
  echo
  cat "$COPYRIGHT"
} > tests/data/fonts/LICENSE-DejaVu.txt
echo "make_font_fixture.sh: wrote $OUT ($(stat -c %s "$OUT") bytes) and tests/data/fonts/LICENSE-DejaVu.txt"
