#!/usr/bin/env bash
# saver_running.sh — the running saver as a user has it: processor time per second of wall
# time, and the time from process start to the first frame on the screen, under Xvfb.
#
#   bash bench/saver_running.sh [build/release/bin] [WIDTHxHEIGHT] [SECONDS]
#
# Default options (a fresh configuration), the bundled picture on a black root, no audio
# device. After a warm-up long enough for the gradual density to reach its target (30 s), the
# saver's and the X server's processor time are read from /proc over SECONDS (default 30)
# of wall time, side by side. The start-up time is measured by saver_first_frame, which
# starts the saver itself and watches the screen for its first picture.
set -euo pipefail
bin="${1:-build/release/bin}"
size="${2:-1920x1080}"
seconds="${3:-30}"
bin="$(cd "$bin" && pwd)"

home="$(mktemp -d)"
mkdir -m 700 "$home/run"
fifo="$home/display"
mkfifo "$fifo"
Xvfb -displayfd 4 -noreset -nolisten tcp -br -screen 0 "${size}x24" 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$(head -n1 "$fifo")"
saver=""
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$home/etc-xdg"
export XDG_RUNTIME_DIR="$home/run" ALSOFT_DRIVERS=none
"$bin/write_configuration"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

echo "start-up to the first frame on the screen, 3 runs:"
for run in 1 2 3; do "$bin/saver_first_frame"; done

"$bin/pluvo-screen-saver" /s &
saver=$!
sleep 30
s0=$(ticks "$saver"); x0=$(ticks "$xvfb"); t0=$(date +%s.%N)
sleep "$seconds"
s1=$(ticks "$saver"); x1=$(ticks "$xvfb"); t1=$(date +%s.%N)
awk -v s="$((s1 - s0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v size="$size" 'BEGIN {
  wall = t1 - t0
  printf "%s, default options, %.1f s of wall time:\n", size, wall
  printf "  saver    %.2f %% of one core\n", 100 * s / hz / wall
  printf "  Xvfb     %.2f %% of one core (presenting the changed tiles)\n", 100 * x / hz / wall
}'
