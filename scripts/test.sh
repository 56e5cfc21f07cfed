#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds with the sanitizers, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
