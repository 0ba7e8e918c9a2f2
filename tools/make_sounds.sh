#!/usr/bin/env bash
# Makes the game's seven Ogg Vorbis files in data/sounds: six spoken announcements (espeak-ng) and a looping
# tune synthesised with sox, all at 44,100 Hz, then checks each result and fails loudly otherwise.
# Developer tool (needs espeak-ng, sox and vorbis-tools); the generated files are committed.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=data/sounds
RATE=44100
PRELOAD_LIMIT=88200   # frames: shorter sounds are preloaded by the mixer, longer ones are streamed
VOICE=en-us           # espeak-ng's clearest English voice here
SPEED=140             # words per minute: a little slower than espeak's default, for clarity
PITCH=40

for tool in espeak-ng sox soxi oggenc; do
  command -v "$tool" >/dev/null || { echo "make_sounds.sh: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Repeatable output: sox seeds its noise and dither the same way, oggenc uses a fixed stream serial number.
export SOX_OPTS="-R"
fail() { echo "make_sounds.sh: $*" >&2; exit 1; }

# Peak absolute sample value of a file, 0..1.
peak() { sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ {mx=$3} /^Minimum amplitude/ {mn=-$3} END {print (mx > mn ? mx : mn)}'; }

# check FILE MIN_FRAMES MAX_FRAMES_EXCLUSIVE [EXACT_FRAMES]
check() {
  local f=$1 min=$2 max=$3 exact=${4:-}
  local rate frames p
  rate=$(soxi -r "$f")
  frames=$(soxi -s "$f")
  p=$(peak "$f")
  [ "$rate" = "$RATE" ] || fail "$f: rate $rate, wanted $RATE"
  [ "$frames" -ge "$min" ] || fail "$f: $frames frames, wanted at least $min"
  [ "$frames" -lt "$max" ] || fail "$f: $frames frames, wanted fewer than $max"
  if [ -n "$exact" ]; then [ "$frames" -eq "$exact" ] || fail "$f: $frames frames, wanted exactly $exact"; fi
  awk -v p="$p" 'BEGIN {exit !(p >= 0.3)}' || fail "$f: peak $p is too quiet"
  echo "$f: $rate Hz, $(soxi -c "$f") channel(s), $frames frames ($(soxi -d "$f")), peak $p"
}

# ---------------------------------------------------------------- announcements

announce() { # name text
  local name=$1 text=$2
  espeak-ng -v "$VOICE" -s "$SPEED" -p "$PITCH" -w "$WORK/$name.raw.wav" "$text"
  # Trim silence at both ends (0.2% threshold), resample, normalise to -1 dBFS, and soften the cut ends
  # with 5 ms fades so the trimmed edges do not click.
  sox "$WORK/$name.raw.wav" "$WORK/$name.trim.wav" \
    silence 1 0.005 0.2% reverse silence 1 0.005 0.2% reverse rate -v "$RATE" norm -1
  sox "$WORK/$name.trim.wav" "$WORK/$name.wav" fade q 0.005
  oggenc -Q -s 1 -q 6 -o "$OUT/$name.ogg" "$WORK/$name.wav"
  check "$OUT/$name.ogg" 1 "$PRELOAD_LIMIT"
}

announce AnnounceGo "Go!"
announce AnnounceAgain "Again!"
announce AnnounceSquarePoint "Square scores"
announce AnnounceSquareWins "Square wins!"
announce AnnounceTrianglePoint "Triangle scores"
announce AnnounceTriangleWins "Triangle wins!"

# ---------------------------------------------------------------- music
# 120 beats a minute in 4/4: a beat is 22,050 frames, a bar 88,200, and the eight bars 705,600 (16 s).
# Every note and drum hit is faded to silence inside its own slot, so each slot starts and ends at zero and
# the end of the last bar joins the start of the first exactly as any two bars join.
BEAT=22050
EIGHTH=11025
BAR=88200
BARS=8
TOTAL=$((BAR * BARS))
M="$WORK/music"
mkdir -p "$M"

# slot OUT FRAMES effects...: renders `sox -n` with the effects, cut or padded to exactly FRAMES frames, stereo.
slot() {
  local out=$1 frames=$2; shift 2
  sox -n -r "$RATE" -c 1 -b 16 "$WORK/tmp.wav" "$@"
  local have
  have=$(soxi -s "$WORK/tmp.wav")
  if [ "$have" -ge "$frames" ]; then
    sox "$WORK/tmp.wav" -c 2 "$out" trim 0 "${frames}s"
  else
    sox "$WORK/tmp.wav" -c 2 "$out" pad 0 "$((frames - have))s"
  fi
}

# Bass: one plucked sawtooth note per beat, low-passed; the slot's 0.5 s are faded out over the last 0.35 s.
bass_note() { # note -> file
  local f="$M/bass_$1.wav"
  [ -f "$f" ] || slot "$f" "$BEAT" synth 0.5 sawtooth "$1" lowpass 500 fade q 0.004 0.5 0.35
  echo "$f"
}
# Pad: one chord per bar of three detuned triangle waves, swelling in and out within the bar.
pad_chord() { # name n1 n2 n3 -> file
  local f="$M/pad_$1.wav"
  [ -f "$f" ] || slot "$f" "$BAR" synth 2 triangle "$2" synth 2 triangle mix "$3" synth 2 triangle mix "$4" \
    synth 2 sine mix "$2" lowpass 1800 fade h 0.35 2 0.6
  echo "$f"
}
slot "$M/kick.wav" "$BEAT" synth 0.3 sine 130/45 fade q 0.002 0.3 0.26
slot "$M/snare.wav" "$BEAT" synth 0.18 noise synth 0.18 sine mix 190 highpass 400 lowpass 5000 fade q 0.001 0.18 0.16
slot "$M/hat.wav" "$EIGHTH" synth 0.06 noise highpass 7000 fade q 0.001 0.06 0.055
slot "$M/rest_eighth.wav" "$EIGHTH" synth 0.01 sine 440 vol 0

# A minor: Am F C G, twice. Bass plays root, root, fifth, octave in each bar.
CHORDS=("Am A3 C4 E4" "F F3 A3 C4" "C C4 E4 G4" "G G3 B3 D4")
BASSES=("A1 A1 E2 A2" "F1 F1 C2 F2" "C2 C2 G2 C3" "G1 G1 D2 G2")
bass_files=() pad_files=() drum_files=() hat_files=()
for ((bar = 0; bar < BARS; bar++)); do
  i=$((bar % 4))
  read -r cname n1 n2 n3 <<<"${CHORDS[$i]}"
  pad_files+=("$(pad_chord "$cname" "$n1" "$n2" "$n3")")
  for note in ${BASSES[$i]}; do bass_files+=("$(bass_note "$note")"); done
  drum_files+=("$M/kick.wav" "$M/snare.wav" "$M/kick.wav" "$M/snare.wav")
  for ((e = 0; e < 8; e++)); do
    # Hats on the off-beats only, with one on every eighth in each second bar.
    if ((e % 2 == 1 || bar % 2 == 1)); then hat_files+=("$M/hat.wav"); else hat_files+=("$M/rest_eighth.wav"); fi
  done
done
sox "${bass_files[@]}" "$M/bass.wav"
sox "${pad_files[@]}" "$M/pad.wav"
sox "${drum_files[@]}" "$M/drums.wav"
sox "${hat_files[@]}" "$M/hats.wav"
for layer in bass pad drums hats; do
  n=$(soxi -s "$M/$layer.wav")
  [ "$n" -eq "$TOTAL" ] || fail "music layer $layer has $n frames, wanted $TOTAL"
done

# Mix: the pad a little left, the hats a little right, bass and drums in the middle; normalise to -3 dBFS.
sox "$M/pad.wav" "$M/pad_l.wav" remix 1v0.9 2v0.6
sox "$M/hats.wav" "$M/hats_r.wav" remix 1v0.5 2v0.8
# The mix is written as floating point so that the sum cannot clip before it is normalised.
sox -m -v 0.4 "$M/bass.wav" -v 0.3 "$M/pad_l.wav" -v 0.3 "$M/drums.wav" -v 0.14 "$M/hats_r.wav" \
  -e floating-point -b 32 "$M/mix.f32.wav" norm -3
sox "$M/mix.f32.wav" -b 16 "$M/mix.wav"
oggenc -Q -s 1 -q 5 -o "$OUT/Music.ogg" "$M/mix.wav"
# Vorbis records the exact length, so the decoded file must hold the whole bars and nothing more.
check "$OUT/Music.ogg" "$PRELOAD_LIMIT" $((TOTAL + 1)) "$TOTAL"
sox "$OUT/Music.ogg" "$WORK/decoded.wav"
decoded=$(soxi -s "$WORK/decoded.wav")
[ "$decoded" -eq "$TOTAL" ] || fail "Music.ogg decodes to $decoded frames, wanted $TOTAL"
# The loop point: the last decoded frame must lead smoothly into the first.
first=$(sox "$WORK/decoded.wav" -t f32 - trim 0 1s | od -An -f | tr -s ' ' '\n' | grep -v '^$')
last=$(sox "$WORK/decoded.wav" -t f32 - trim "$((TOTAL - 1))s" | od -An -f | tr -s ' ' '\n' | grep -v '^$')
paste <(echo "$first") <(echo "$last") | awk '{d = $1 - $2; if (d < 0) d = -d; if (d >= 0.02) bad = 1}
  END {exit bad}' || fail "Music.ogg jumps at its loop point (first frame $(echo $first), last $(echo $last))"
echo "make_sounds.sh: all seven sounds written to $OUT"
