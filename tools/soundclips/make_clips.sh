#!/usr/bin/env bash
# Regenerates the eight sound clips of the screen saver:
#   tools/soundclips/make_clips.sh [build folder]
# builds the synthesiser, writes the WAV files to a temporary folder and encodes each one with
# oggenc into resources/pluvo-screen-saver/rcdata/<id>.ogg. Needs vorbis-tools.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/soundclips}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUVO_TESTS=OFF >/dev/null
cmake --build "$build" --target pluvo_soundclips -j2 >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/pluvo_soundclips" "$work"
out="$root/resources/pluvo-screen-saver/rcdata"
mkdir -p "$out"
for id in 136 137 138 139 140 141 142 143; do
  oggenc --quiet --quality 3 --serial "$id" --output "$out/$id.ogg" "$work/$id.wav"
done
