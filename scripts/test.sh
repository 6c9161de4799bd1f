#!/usr/bin/env bash
# The whole test run: set-up, then the developer build and the sanitizer build, each built and
# tested. The last lines are the test runner's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc)
for preset in dev asan; do
  echo "== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in dev asan; do
  echo "== ${preset}: tests"
  ctest --preset "$preset" -j "$jobs"
done

# The web build and its browser tests (their own script).
bash scripts/test-web.sh --jobs "$jobs"
