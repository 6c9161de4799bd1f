#!/usr/bin/env bash
# Builds and starts the game (developer build). Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
# A window needs a display; say how to play without one instead of failing inside SDL.
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && " $* " != *" --headless "* ]]; then
  echo "No display here: play headless with make run ARGS=\"--headless --driver\", or in a virtual display with xvfb-run -a make run" >&2
  exit 1
fi
exec ./build/dev/game/kestrelle "$@"
