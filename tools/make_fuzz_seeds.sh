#!/usr/bin/env bash
# Makes the generated seeds of the fuzzers in tests/fuzz/corpus: tiny Ogg Vorbis files (stereo, mono,
# three channels at 22,050 Hz, a chained file of two streams and a chain of three cut short) and a copy of the test font whose
# head table claims 16 units per em (its glyphs come out 128 times too large).
# Developer tool (needs sox, vorbis-tools and python3); the results are committed.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in sox oggenc python3; do
  command -v "$tool" >/dev/null || { echo "make_fuzz_seeds.sh: $tool is not installed" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Repeatable output: sox seeds its dither the same way, oggenc gets fixed stream serial numbers.
export SOX_OPTS="-R"

OGG=tests/fuzz/corpus/vorbis
mkdir -p "$OGG"
# 0.05 s each (2205 frames at 44,100 Hz): a few chunks of the fuzzer's reads. Quality -1 keeps the
# files at about 4 KB, most of it the codebooks every Vorbis file carries.
sox -n -r 44100 -c 2 -b 16 "$WORK/stereo.wav" synth 0.05 sine 440 sine 660 gain -6
sox -n -r 44100 -c 1 -b 16 "$WORK/mono.wav" synth 0.05 sine 440 gain -6
sox -n -r 22050 -c 3 -b 16 "$WORK/three.wav" synth 0.05 sine 300 sine 400 sine 500 gain -6
oggenc -Q -q -1 --serial 1 -o "$OGG/stereo.ogg" "$WORK/stereo.wav"
oggenc -Q -q -1 --serial 2 -o "$OGG/mono.ogg" "$WORK/mono.wav"
oggenc -Q -q -1 --serial 3 -o "$OGG/three-channels.ogg" "$WORK/three.wav"
oggenc -Q -q -1 --serial 4 -o "$WORK/second.ogg" "$WORK/stereo.wav"
cat "$OGG/mono.ogg" "$WORK/second.ogg" > "$OGG/chained.ogg"
# A chain of three whose last stream stops after its first page: opening it fails in the middle of
# the chain, the path on which libvorbisfile 1.3.7 loses the second stream's headers (tools/lsan.supp).
python3 - "$OGG/stereo.ogg" "$OGG/mono.ogg" "$OGG/three-channels.ogg" "$OGG/chain-cut-short.ogg" <<'PY'
import sys
first, second, third, out = sys.argv[1:]
data = open(third, "rb").read()
segments = data[26]
page = 27 + segments + sum(data[27:27 + segments])  # the header, the segment table, the body
open(out, "wb").write(open(first, "rb").read() + open(second, "rb").read() + data[:page])
PY

FONT=tests/fuzz/corpus/font
mkdir -p "$FONT"
python3 - tests/data/fonts/DejaVuSans-subset.ttf "$FONT/units-per-em-16.ttf" <<'PY'
import struct, sys
font = bytearray(open(sys.argv[1], "rb").read())
for i in range(struct.unpack(">H", font[4:6])[0]):
    tag, _, offset, _ = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
    if tag == b"head":
        font[offset + 18:offset + 20] = struct.pack(">H", 16)  # head.unitsPerEm
open(sys.argv[2], "wb").write(font)
PY
ls -l "$OGG" "$FONT"
