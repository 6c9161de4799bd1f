#!/usr/bin/env bash
# `make web`: builds the game for the browser into build/web/ (page, script, wasm, resources,
# service worker, manifest, icons) and says how to serve it.
#   1. what it needs from Debian and npm (scripts/web-setup.sh), and the resources from the
#      content tool (the developer build's game_resources target);
#   2. the SDL2 family for WebAssembly, built once per machine (scripts/web-deps.sh);
#   3. the engine and the game with emscripten (cmake/web, in build/web-cmake);
#   4. build/web/ assembled, with the resource listing (files.json) and one version for the page,
#      its script, the service worker's cache and every resource's address.
#   scripts/web-build.sh [--jobs N] [--quiet]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
quiet=0
while [ $# -gt 0 ]; do
  case "$1" in
  --jobs) jobs=$2; shift 2 ;;
  --quiet) quiet=1; shift ;;
  *) echo "web-build: unknown option $1" >&2; exit 2 ;;
  esac
done
export NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1
t0=$(date +%s)

bash scripts/web-setup.sh
echo "== web: resources (developer build's content tool)"
cmake --preset dev >/dev/null
cmake --build --preset dev --target game_resources -j "$jobs" | tail -3
resources="$root/build/GameResources"

echo "== web: SDL2 family for WebAssembly"
prefix=$(bash scripts/web-deps.sh --jobs "$jobs" | tail -1)

echo "== web: engine and game with emscripten"
cmake_dir="$root/build/web-cmake"
# A new deps folder (new package versions) invalidates what configure found.
if [ -f "$cmake_dir/CMakeCache.txt" ] && ! grep -q "KESTRELLE_WEB_DEPS:UNINITIALIZED=$prefix$\|KESTRELLE_WEB_DEPS:PATH=$prefix$\|KESTRELLE_WEB_DEPS:STRING=$prefix$" "$cmake_dir/CMakeCache.txt"; then
  rm -rf "$cmake_dir"
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S cmake/web -B "$cmake_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DKESTRELLE_WEB_DEPS="$prefix" >"$cmake_dir.configure.log" 2>&1 ||
  { tail -30 "$cmake_dir.configure.log"; exit 1; }
cmake --build "$cmake_dir" --target kestrelle -j "$jobs"

echo "== web: build/web"
out="$root/build/web"
rm -rf "$out.new"
mkdir -p "$out.new/GameResources/shaders" "$out.new/icons"
cp -a "$resources/." "$out.new/GameResources/"
rm -rf "$out.new/GameResources/.assetgen"
cp game/shaders/*.glsl "$out.new/GameResources/shaders/" # the game's own filters, read at run time
cp "$cmake_dir/kestrelle.js" "$cmake_dir/kestrelle.wasm" web/manifest.webmanifest "$out.new/"
node web/tools/icons.mjs "$out.new/GameResources" "$out.new/icons" >/dev/null
# One version for everything this build serves: the resources' hashes and the page's own files.
node web/tools/listing.mjs "$out.new/GameResources" "$out.new/files.json" \
  --shell "$out.new/kestrelle.js" "$out.new/kestrelle.wasm" web/index.html web/kestrelle-page.js web/sw.js
version=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).version)' "$out.new/files.json")
for f in index.html kestrelle-page.js sw.js; do
  sed "s/__VERSION__/$version/g" "web/$f" >"$out.new/$f"
done
rm -rf "$out"
mv "$out.new" "$out"

wasm=$(stat -c %s "$out/kestrelle.wasm")
echo "web: build/web ready in $(($(date +%s) - t0)) s (version $version, wasm $((wasm / 1024)) KiB)"
if [ "$quiet" = 0 ]; then
  cat <<EOF
Serve it on this machine (service workers need localhost or https) and open the address:
  node tests/web/server.mjs build/web 8080      then  http://localhost:8080/
  (or: python3 -m http.server --directory build/web 8080)
On a phone on the same network, serve it over https, or use Chrome's port forwarding to reach
localhost:8080. Add ?driver for the test driver: kestrelle.drive("state") in the console.
EOF
fi
