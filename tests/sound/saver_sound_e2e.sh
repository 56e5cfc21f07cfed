#!/usr/bin/env bash
# The saver's sound end to end: the real program full screen under Xvfb, its audio recorded by
# OpenAL Soft's wave backend, screenshots of the lightning, all in a temporary home.
#
#   saver_sound_e2e.sh <pluvo-screen-saver> <write_configuration>
#
# 1. Gradual rain at density 10: the rain's level rises in steps of 4 dB a second (the volume
#    curve is linear in decibels) for about nine seconds, then stays.
# 2. Strikes on quiet rain: the clap of the first bolt seen in the screenshots starts with it,
#    louder in the channel on the bolt's side.
# 3. Sound switched off: the recording is digital silence.
set -euo pipefail

saver="$1"
configure="$2"
work="$(mktemp -d)"
xvfb_pid=""
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${PLUVO_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_DIRS="$work/etc-xdg"
# D-Bus (through SDL) keeps a buffer for the life of the process, not a leak of ours.
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW

width=640
height=480
# The server picks a free display itself and writes its number to the FIFO once it is ready.
mkfifo "$work/displayfd"
Xvfb -displayfd 4 -screen 0 "${width}x${height}x24" -noreset -nolisten tcp \
  4>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$work/displayfd" || true
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
xset q >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY: $(cat "$work/xvfb.log")"

# run_saver <name> <write_configuration options...>: starts the saver, recording to $work/<name>.wav.
run_saver() {
  local name="$1"
  shift
  rm -rf "$XDG_CONFIG_HOME/Veltrane"
  "$configure" "$@"
  printf '[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\ndither=false\n[wave]\nfile=%s\n' \
    "$work/$name.wav" >"$work/$name.conf"
  ALSOFT_CONF="$work/$name.conf" ALSOFT_DRIVERS=wave "$saver" /s >"$work/$name.log" 2>&1 &
  saver_pid=$!
  START_NS=$(date +%s%N)
}
stop_saver() {
  kill -TERM "$saver_pid"
  wait "$saver_pid" || fail "the saver ended with an error: $(cat "$work"/*.log)"
  saver_pid=""
}
# level <file> <start s> <length s> [channel]: RMS level in dB (-inf for digital silence).
level() {
  local remix=()
  [ $# -ge 4 ] && remix=(remix "$4")
  sox "$1" -n trim "$2" "$3" "${remix[@]}" stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !((a == "-inf" ? -999 : a) < b) }'; }

# 1. The rain swells with the density.
run_saver ramp --density 10 --gradual --no-lightning --sound --rain-volume 1
sleep 20
stop_saver
ramp="$work/ramp.wav"
[ -s "$ramp" ] || fail "nothing was recorded"
levels=()
# The saver runs 20 s; the windows stop short of its end, where the recording stops.
for t in $(seq 0 0.5 18.5); do levels+=("$(level "$ramp" "$t" 0.5)"); done
echo "rain levels every 0.5 s: ${levels[*]}"
full=$(printf '%s\n' "${levels[@]: -4}" | sort -g | tail -1)  # the loudest of the last 2 s
awk -v full="$full" -v list="${levels[*]}" 'BEGIN {
  n = split(list, v, " ");
  for (i = 1; i <= n; ++i) if (v[i] == "-inf") v[i] = -999;
  first = 0; reached = 0; distinct = 0; last = -999;
  for (i = 1; i <= n; ++i) {
    if (!first && v[i] > full - 38) first = i;
    if (!reached && v[i] > full - 2) reached = i;
    if (i > 1 && v[i] < v[i - 1] - 3) { print "the level fell at window " i; exit 1 }
    if (v[i] > -900 && v[i] > last + 2.5) { ++distinct; last = v[i] }
  }
  if (!first || !reached) { print "no ramp found"; exit 1 }
  seconds = (reached - first) / 2;
  if (seconds < 7 || seconds > 11) { print "the ramp took " seconds " s, not about 9"; exit 1 }
  if (distinct < 6) { print "only " distinct " steps"; exit 1 }
}' || fail "the rain level did not rise step by step"

# 2. Each strike sounds a clap on the bolt's side. Strikes come every 3.25 to 3.75 s with a
# white bolt; the screenshots look for it in the top rows, dark sky in the bundled picture.
# A clap's onset is still a jump of 12 dB over the tail of the one before.
run_saver strike --density 10 --no-gradual --lightning --strike-delay 3,0 \
  --lightning-color 0xFFFFFF --sound --rain-volume 0.05 --thunder-volume 1
while :; do
  elapsed=$(( ($(date +%s%N) - START_NS) / 1000000 ))
  [ "$elapsed" -lt 25000 ] || break
  import -display "$DISPLAY" -window root -depth 8 "ppm:$work/shot-$(printf %06d "$elapsed").ppm" 2>/dev/null || true
done
stop_saver
strike="$work/strike.wav"
bolt_ms=""
seen=0
for f in "$work"/shot-*.ppm; do
  # The bolt grows from the top edge: bright pixels in the top rows mark where it starts. A bolt
  # near the middle pans by too little to tell the sides apart; the test takes the first one
  # clearly to one side.
  bright=(convert "$f" -crop "${width}x4+0+0" +repage -colorspace gray -threshold 60%)
  [ "$("${bright[@]}" -format '%[fx:int(mean*w*h)]' info:)" -ge 2 ] || continue
  seen=$((seen + 1))
  x=$("${bright[@]}" -trim -format '%[fx:page.x+w/2]' info:)
  if awk -v x="$x" -v w="$width" 'BEGIN { exit !(x < w * 3 / 8 || x > w * 5 / 8) }'; then
    bolt_x=$x
    bolt_ms=$(basename "$f" .ppm)
    bolt_ms=$((10#${bolt_ms#shot-}))
    break
  fi
done
[ -n "$bolt_ms" ] || fail "no bolt off the middle in $(ls "$work"/shot-*.ppm | wc -l) screenshots ($seen with a bolt)"
# The clap began at most a bolt's showing (0.75 s) before the shot, and the recording started
# a little after the saver did: find its onset, a jump of 12 dB within 0.3 s, in the 1.6 s before.
onset=""
for ms in $(seq $((bolt_ms - 1600)) 50 $((bolt_ms + 100))); do
  [ "$ms" -ge 300 ] || continue
  now=$(level "$strike" "$(awk -v m="$ms" 'BEGIN{print m/1000}')" 0.05)
  before=$(level "$strike" "$(awk -v m="$ms" 'BEGIN{print (m-300)/1000}')" 0.05)
  if ! below "$now" "$(awk -v b="$before" 'BEGIN{print (b=="-inf"?-999:b)+12}')"; then
    onset=$(awk -v m="$ms" 'BEGIN{print m/1000}')
    break
  fi
done
[ -n "$onset" ] || fail "no clap with the bolt seen at ${bolt_ms} ms"
left=$(level "$strike" "$onset" 0.4 1)
right=$(level "$strike" "$onset" 0.4 2)
echo "bolt at x = $bolt_x of $width at ${bolt_ms} ms; clap at $onset s: left $left dB, right $right dB"
if awk -v x="$bolt_x" -v w="$width" 'BEGIN { exit !(x < w / 2) }'; then
  below "$right" "$left" || fail "bolt on the left, clap louder on the right"
else
  below "$left" "$right" || fail "bolt on the right, clap louder on the left"
fi

# 3. Sound off: silence.
run_saver silent --density 10 --no-gradual --lightning --strike-delay 1,0 --no-sound
sleep 4
stop_saver
peak=$(sox "$work/silent.wav" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4; exit}')
[ "$peak" = "-inf" ] || fail "sound switched off, yet the recording peaks at $peak dB"
echo "PASS"
