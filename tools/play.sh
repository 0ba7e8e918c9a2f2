#!/usr/bin/env bash
# Installs what is missing, builds the game into build/ and starts it; arguments go to the game
# (full screen by default; "--window" for a window, "--help" for all parameters).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vortane
exec build/vortane "$@"
