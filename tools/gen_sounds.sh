#!/usr/bin/env bash
# Generates the game's sounds and intro voices into content/sounds/ (WAV, 22.05 kHz mono).
# Reproducible: sox synthesis and espeak-ng speech with fixed settings. Needs sox, espeak-ng.
# With --check it writes nothing and exits 1 naming the committed files that differ from what it
# makes now.
set -euo pipefail
sounds="$(cd "$(dirname "$0")/../content/sounds" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ "${1:-}" = "--check" ]; then cd "$tmp"; else cd "$sounds"; fi
R=22050
s() { sox -q -R -n -r $R -c 1 -b 16 "$@"; }  # -R: no random dither, same bytes every run

# Music: simple synth phrases, looped by the game.
s music_level.wav synth 0.4 pluck C4 synth 0.4 pluck E4 : synth 0.4 pluck G4 : synth 0.4 pluck E4 \
  : synth 0.4 pluck A3 : synth 0.4 pluck C4 : synth 0.4 pluck E4 : synth 0.8 pluck D4 \
  repeat 5 gain -6 fade 0.05 0 0.3
s music_loading.wav synth 0.5 sine C4 : synth 0.5 sine G4 : synth 0.5 sine A4 : synth 0.5 sine F4 \
  repeat 3 gain -9 fade 0.1 0 0.4
s music_finish.wav synth 0.25 pluck C5 : synth 0.25 pluck E5 : synth 0.25 pluck G5 : synth 1.2 pluck C6 \
  gain -4 fade 0 0 0.6
# Effects.
s horn.wav synth 0.6 square 330 synth 0.6 square mix 415 gain -14 fade 0.02 0.6 0.05
s aircon.wav synth 3 pinknoise lowpass 600 gain -18 fade 0.3 3 0.3
s route.wav synth 6 brownnoise lowpass 300 gain -16 fade 0.5 6 0.5
s brake.wav synth 0.8 whitenoise highpass 2500 gain -20 fade 0.01 0.8 0.4
s mic.wav synth 0.5 sine 1000 gain -22 fade 0.01 0.5 0.2
s checkpoint.wav synth 0.12 sine 880 : synth 0.25 sine 1320 gain -8 fade 0 0 0.1
s door.wav synth 1.2 brownnoise lowpass 900 synth 1.2 sine mix 120 gain -14 fade 0.05 1.2 0.3
s engine_start.wav synth 1.6 sawtooth 40-90 lowpass 500 gain -8 fade 0.05 1.6 0.3
s idle_hum.wav synth 2 sawtooth 55 lowpass 300 gain -20
s silence.wav trim 0 0.5
# The bus: the engine loop recorded at idle (whole periods of 55 and 110 Hz in its second, so it
# loops without a seam; the game raises its rate with the engine speed), the air brakes' hiss,
# and the tyres' roll on the road and on rough ground (loops raised with the road speed).
s engine_loop.wav synth 1 sawtooth 55 synth 1 square mix 110 gain -6 synth 1 pinknoise mix \
  lowpass 900 tremolo 11 30 norm -4
s air_brake.wav synth 1.2 whitenoise gain -12 highpass 1800 lowpass 7000 fade q 0.03 1.2 0.8
s tyres_road.wav synth 2 pinknoise gain -14 highpass 150 lowpass 1000
s tyres_rough.wav synth 2 brownnoise synth 2 whitenoise mix gain -13 lowpass 3000 tremolo 17 70
# A car going by: a small engine's buzz over tyre noise (the traffic's hum swells with the nearest).
s traffic_engine.wav synth 2 sawtooth 82 synth 2 brownnoise mix lowpass 700 tremolo 23 30 gain -16
s reverse_beep.wav synth 0.3 sine 1150 gain -12 fade 0.01 0.3 0.02 pad 0 0.3
# Weather: three thunders (a crack, a long roll, a distant rumble) and the rain's hiss.
s thunder_1.wav synth 3.6 brownnoise lowpass 420 fade q 0.01 3.6 3.3 norm -3
s thunder_2.wav synth 4.5 brownnoise lowpass 160 tremolo 1.7 60 fade 0.4 4.5 2.8 norm -4
s thunder_3.wav synth 3.5 brownnoise lowpass 90 tremolo 0.9 40 fade 0.8 3.5 2.0 norm -9
s rain_loop.wav synth 4 pinknoise gain -9 highpass 900 lowpass 6000 fade 0.2 4 0.2
# Each place's ambience, looped under the level: town bustle, birds in the suburb, waves at the
# harbour, crickets in the night city, wind on the mountain pass.
s ambience_town.wav synth 6 brownnoise synth 6 pinknoise mix lowpass 1400 tremolo 0.35 35 gain -24
s ambience_suburb.wav synth 6 pinknoise lowpass 300 synth 6 sine mix 3300-4300 tremolo 9 95 tremolo 0.6 100 gain -26
s ambience_harbour.wav synth 6 brownnoise lowpass 450 tremolo 0.17 85 synth 6 sine mix 1500-1100 tremolo 2.5 100 gain -20
s ambience_night.wav synth 6 brownnoise lowpass 200 gain -8 synth 6 sine mix 4700 tremolo 27 100 tremolo 1.3 100 gain -22
s ambience_pass.wav synth 6 pinknoise bandpass 450 350 tremolo 0.22 75 gain -17

# Intro voices, one per caption, read by espeak-ng.
say() { espeak-ng -v en-us -s 150 -p 45 -w "tmp_$1.wav" "$2"; sox -q -R "tmp_$1.wav" -r $R -c 1 -b 16 "$1.wav"; rm "tmp_$1.wav"; }
while IFS='|' read -r name text; do
  [ -n "$name" ] && say "$name" "$text"
done < "$sounds/../captions.txt"

if [ "${1:-}" = "--check" ]; then
  stale=""
  for f in *.wav; do
    cmp -s "$f" "$sounds/$f" || stale="$stale $f"
  done
  if [ -n "$stale" ]; then echo "out of date (rerun tools/gen_sounds.sh):$stale"; exit 1; fi
fi
