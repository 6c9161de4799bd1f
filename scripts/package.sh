#!/usr/bin/env bash
# Builds the desktop package (.deb) from one build preset: release by default (`make package`);
# the package test passes the dev build it has already built. Only the game, its resources and the
# packaging files are built, then CPack lays them out under /usr. The last line is the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-release}
bash scripts/setup.sh >/dev/null

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target kestrelle game_resources packaging_files
out="build/$preset/package"
rm -f "$out"/kestrelle_*.deb
cpack --config "build/$preset/CPackConfig.cmake" >/dev/null
deb=$(ls "$out"/kestrelle_*.deb)
echo "package: $(du -h "$deb" | cut -f1) $(dpkg-deb -f "$deb" Version) ($(dpkg-deb -f "$deb" Installed-Size) KiB installed)"
echo "$root/$deb"
