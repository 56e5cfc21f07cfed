#!/usr/bin/env bash
# Band levels of a sound clip, for comparing spectra: the RMS level in dB of full scale of
# each octave-wide band, both channels mixed, as a Markdown table row.
#   tools/soundclips/band_levels.sh <clip.ogg|clip.wav> [label]
set -euo pipefail
clip="$1"
label="${2:-$(basename "$clip")}"
row="| $label |"
for band in 50-100 100-300 300-1000 1000-3000 3000-6000 6000-12000 12000-20000; do
  level=$(sox "$clip" -n remix - sinc "$band" stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}')
  row+=" $level |"
done
echo "$row"
