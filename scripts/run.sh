#!/usr/bin/env bash
# Runs the screen saver: installs what is missing, builds it (release), then
#  - with a display: writes a default configuration if there is none and runs the saver full
#    screen on that display (a key, a click or moving the mouse ends it);
#  - without one: runs it for a few seconds on a virtual display (Xvfb) over the bundled
#    picture, leaves screenshots of the rain and prints where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pluvo-screen-saver write_configuration
bin="$PWD/build/release/bin"

if [ -n "${DISPLAY:-}" ] && xset q >/dev/null 2>&1; then
  "$bin/write_configuration" --if-missing
  exec "$bin/pluvo-screen-saver" /s
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/pluvo-screenshots-XXXXXX")"
home="$(mktemp -d "${TMPDIR:-/tmp}/pluvo-home-XXXXXX")"
mkdir -m 700 "$home/run"
fifo="$home/display"
mkfifo "$fifo"
# -br: a black root, so the saver rains on its own picture instead of an empty desktop.
Xvfb -displayfd 4 -noreset -nolisten tcp -br -screen 0 1280x720x24 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
display=":$(head -n1 "$fifo")"
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT

export DISPLAY="$display" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
export XDG_CONFIG_DIRS="$home/etc-xdg" ALSOFT_DRIVERS=null
"$bin/write_configuration" --no-sound --no-gradual
"$bin/pluvo-screen-saver" /s &
saver=$!
for second in 3 6 9; do
  sleep 3
  import -window root "$out/rain-${second}s.png"
done
xdotool key space
wait "$saver"
echo "pluvo: screenshots of the rain on a virtual 1280x720 display:"
ls -1 "$out"/*.png
