#!/usr/bin/env bash
# saver_running.sh — the running saver as a user has it: processor time per second of wall
# time, and the time from process start to the first frame on the screen, under Xvfb.
#
#   bash bench/saver_running.sh [BIN[:BIN...]] [WIDTHxHEIGHT] [SECONDS] [SWITCH...]
#
# BIN is a folder of Release binaries (default build/release/bin). SWITCHes go to
# write_configuration (for example the heaviest storm: --density 50 --radius 1,9 --speed 50
# --no-gradual --strike-delay 1,2); without them the options are a fresh configuration's.
# The bundled picture on a black root, no audio device. After a warm-up long enough for the
# gradual density to reach its target (WARMUP, default 30 s), the saver's and the X server's
# processor time are read from /proc over SECONDS (default 30) of wall time, side by side.
#
# Given several folders (BIN:BIN...), each one's saver runs in turn, ROUNDS times (default 2),
# alternating, each against a fresh X server and the same configuration (written by the first
# folder's write_configuration): a comparison side by side in one run. Given one folder, the
# start-up time is measured first by saver_first_frame, which starts the saver itself and
# watches the screen for its first picture.
set -euo pipefail
bins="${1:-build/release/bin}"
size="${2:-1920x1080}"
seconds="${3:-30}"
shift $(( $# < 3 ? $# : 3 ))
warmup="${WARMUP:-30}"
rounds="${ROUNDS:-2}"
IFS=: read -r -a folders <<<"$bins"
for i in "${!folders[@]}"; do folders[i]="$(cd "${folders[i]}" && pwd)"; done

home="$(mktemp -d)"
mkdir -m 700 "$home/run"
xvfb=""
saver=""
stop() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null && wait "$saver" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  saver="" xvfb=""
}
cleanup() {
  stop || true
  rm -rf "$home"
}
trap cleanup EXIT
start_x() {
  local fifo="$home/display"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 4 -noreset -nolisten tcp -br -screen 0 "${size}x24" 4>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$(head -n1 "$fifo")"
}
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$home/etc-xdg"
export XDG_RUNTIME_DIR="$home/run" ALSOFT_DRIVERS=none
"${folders[0]}/write_configuration" "$@"
options="${*:-default options}"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

if [ "${#folders[@]}" -eq 1 ]; then
  start_x
  echo "start-up to the first frame on the screen, 3 runs:"
  for run in 1 2 3; do "${folders[0]}/saver_first_frame"; done
  stop
  rounds=1
fi

for round in $(seq "$rounds"); do
  for folder in "${folders[@]}"; do
    start_x
    "$folder/pluvo-screen-saver" /s &
    saver=$!
    sleep "$warmup"
    s0=$(ticks "$saver"); x0=$(ticks "$xvfb"); t0=$(date +%s.%N)
    sleep "$seconds"
    s1=$(ticks "$saver"); x1=$(ticks "$xvfb"); t1=$(date +%s.%N)
    awk -v s="$((s1 - s0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
        -v size="$size" -v options="$options" -v folder="$folder" -v round="$round" 'BEGIN {
      wall = t1 - t0
      printf "%s, %s, %.1f s of wall time (round %d, %s):\n", size, options, wall, round, folder
      printf "  saver    %.2f %% of one core\n", 100 * s / hz / wall
      printf "  Xvfb     %.2f %% of one core (presenting the changed tiles)\n", 100 * x / hz / wall
    }'
    stop
  done
done
