#!/usr/bin/env bash
# Generates the bus radio's three tracks and the indicators' tick into content/sounds/
# (WAV, 16 kHz mono, a few seconds each; the game loops them). Reproducible: sox synthesis with
# its fixed random seed (-R) and no dither (-D). Needs sox. With --check it writes nothing and
# exits 1 naming the committed files that differ from what it makes now.
set -euo pipefail
sounds="$(cd "$(dirname "$0")/../content/sounds" && pwd)"
R=16000
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ "${1:-}" = "--check" ]; then mkdir "$tmp/out" && cd "$tmp/out"; else cd "$sounds"; fi

# layer FILE LENGTH VOICE NOTE...: the notes one after another, each LENGTH seconds.
layer() {
  local file=$1 len=$2 voice=$3; shift 3
  local parts=() i=0
  for note in "$@"; do
    sox -q -R -D -n -r $R -c 1 -b 16 "$tmp/n$i.wav" synth "$len" "$voice" "$note" fade 0.005 "$len" 0.03
    parts+=("$tmp/n$i.wav"); i=$((i + 1))
  done
  sox -q -R -D "${parts[@]}" "$file"
  rm -f "${parts[@]}"
}
# finish OUT GAIN LAYER...: the layers mixed, levelled and faded at both ends.
finish() {
  local out=$1 gain=$2; shift 2
  if [ $# -gt 1 ]; then sox -q -R -D -m "$@" "$tmp/mix.wav"; else cp "$1" "$tmp/mix.wav"; fi
  sox -q -R -D "$tmp/mix.wav" -r $R -c 1 -b 16 "$out" gain "$gain" fade 0.05 -0 0.3
}

# "Morning Route": a bright plucked arpeggio in C major over a soft bass, quick.
layer "$tmp/a.wav" 0.22 pluck C4 E4 G4 C5 G4 E4 A3 C4 E4 A4 E4 C4 F3 A3 C4 F4 C4 A3 G3 B3 D4 G4 D4 B3 \
  C4 E4 G4 C5 G4 E4 C5 G4
layer "$tmp/b.wav" 0.88 sine C2 A1 F1 G1 C2 G1 C2 C2
finish radio_morning.wav -6 "$tmp/a.wav" "$tmp/b.wav"

# "Night Shift": slow sine tones in A minor with a low drone, soft.
layer "$tmp/a.wav" 1.1 sine A3 F3 C4 E3 A3 G3 D4 E4
layer "$tmp/b.wav" 8.8 sine A1
finish radio_night.wav -10 "$tmp/a.wav" "$tmp/b.wav"

# "Highway": a square-wave bass line under a triangle tune in G, steady beat.
layer "$tmp/a.wav" 0.3 square G2 G2 D3 G2 C3 C3 G2 D3 G2 G2 D3 G2 E2 E2 D2 D3 G2 G2 D3 G2 C3 C3 G2 D3
layer "$tmp/b.wav" 0.6 triangle B4 D5 G5 D5 E5 C5 B4 A4 G4 B4 D5 G5
finish radio_highway.wav -14 "$tmp/a.wav" "$tmp/b.wav"

# The indicators' relay: a click and a softer clack, 0.8 s round, as the lamps blink.
sox -q -R -D -n -r $R -c 1 -b 16 "$tmp/t1.wav" synth 0.012 square 1800 gain -10 pad 0 0.388
sox -q -R -D -n -r $R -c 1 -b 16 "$tmp/t2.wav" synth 0.012 square 1100 gain -16 pad 0 0.388
sox -q -R -D "$tmp/t1.wav" "$tmp/t2.wav" tick.wav

if [ "${1:-}" = "--check" ]; then
  stale=""
  for f in radio_morning.wav radio_night.wav radio_highway.wav tick.wav; do
    cmp -s "$f" "$sounds/$f" || stale="$stale $f"
  done
  if [ -n "$stale" ]; then echo "out of date (rerun tools/gen_radio_tracks.sh):$stale"; exit 1; fi
fi
