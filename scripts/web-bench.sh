#!/usr/bin/env bash
# `make web-bench`: the web build's figures (tests/web/bench.mjs; never pass/fail): bytes and time
# to the first interactive picture, the wasm's size, and per pan frame the update's and the draw's
# cost in the browser against the desktop release build doing the same through its driver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/web-build.sh --quiet
cmake --preset release >/dev/null
cmake --build --preset release --target kestrelle -j "$(nproc)" >/dev/null
node tests/web/bench.mjs --desktop build/release/game/kestrelle "$@"
