#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the saver need, and only those that
# are missing. Safe to run any number of times. As root it uses apt-get; anyone else gets the
# list of missing packages and the command that installs them.
set -euo pipefail

packages=(
  # toolchain (clang and its runtime libraries build the fuzz targets)
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config ccache
  # libraries linked by the programs
  libsdl2-dev libopenal-dev libvorbis-dev libjpeg62-turbo-dev libstb-dev libx11-dev libxrandr-dev qt6-base-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end tests: a real X server, real input, screenshots, recordings
  xvfb xdotool imagemagick x11-xserver-utils sox vorbis-tools
  # screen-saver hosts and the Debian package: XScreenSaver run for real, the desktop entries
  # and the description checked, the settings window read back, the package built and checked
  xscreensaver desktop-file-utils libxml2-utils tesseract-ocr tesseract-ocr-eng dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "pluvo: these Debian packages are missing: ${missing[*]}" >&2
  echo "pluvo: install them as root with: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "pluvo: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
