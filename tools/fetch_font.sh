#!/usr/bin/env bash
# Copies the title font into data/fonts: Debian's DejaVu Sans Condensed Bold under the name the game loads.
# Developer tool (needs fonts-dejavu-extra); the copied files are committed, so playing needs none of this.
set -euo pipefail
cd "$(dirname "$0")/.."

SRC=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
COPYRIGHT=/usr/share/doc/fonts-dejavu-extra/copyright
[ -f "$COPYRIGHT" ] || COPYRIGHT=/usr/share/doc/fonts-dejavu-core/copyright
for f in "$SRC" "$COPYRIGHT"; do
  if [ ! -f "$f" ]; then
    echo "fetch_font.sh: missing $f (apt-get install fonts-dejavu-extra)" >&2
    exit 1
  fi
done

mkdir -p data/fonts
cp "$SRC" "data/fonts/Ostrich Bold.ttf"
{
  echo "Licence of data/fonts/Ostrich Bold.ttf, an unmodified copy of DejaVu Sans Condensed Bold (Debian's fonts-dejavu-extra)."
  echo
  cat "$COPYRIGHT"
} > data/fonts/LICENSE-DejaVu.txt
echo "fetch_font.sh: wrote data/fonts/Ostrich Bold.ttf ($(stat -c %s "data/fonts/Ostrich Bold.ttf") bytes) and data/fonts/LICENSE-DejaVu.txt"
