#!/usr/bin/env bash
# The web stage of the test run: builds build/web (scripts/web-build.sh; the SDL2 family for
# WebAssembly is built once per machine and reused) and plays it in Debian's chromium, headless,
# through the DevTools protocol (tests/web/web.test.mjs). Screenshots: build/test-output/web/.
#   scripts/test-web.sh [--jobs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
[ "${1:-}" = "--jobs" ] && jobs=$2

t0=$(date +%s)
bash scripts/web-build.sh --jobs "$jobs" --quiet
t1=$(date +%s)
echo "== web: browser tests"
(cd tests/web && node --test --test-reporter=tap --test-concurrency=1 web.test.mjs)
echo "web: build $((t1 - t0)) s, browser tests $(($(date +%s) - t1)) s; screenshots in build/test-output/web/"
