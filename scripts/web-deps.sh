#!/usr/bin/env bash
# Builds the SDL2 family and its codecs for WebAssembly from Debian's source packages, once per
# machine: zlib, libpng, libjpeg-turbo, FreeType, tinyxml2 (the engine reads .pex emitters with
# it), SDL2, SDL2_image (PNG, JPEG), SDL2_ttf and SDL2_mixer (WAV and MP3 through its own dr_mp3;
# no other codecs).
#
# The result goes to a cache outside the checkout, keyed by the source packages' versions, the
# compiler's version and this script, so a fresh clone on the same machine reuses it:
#   ${KESTRELLE_WEB_CACHE:-~/.cache/kestrelle-web}/deps-<key>/   (include/, lib/, lib/pkgconfig/)
# Prints that folder on its last line. Emscripten's ports are never used (they download).
#   scripts/web-deps.sh [--jobs N] [--print-prefix]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
print_only=0
while [ $# -gt 0 ]; do
  case "$1" in
  --jobs) jobs=$2; shift 2 ;;
  --print-prefix) print_only=1; shift ;;
  *) echo "web-deps: unknown option $1" >&2; exit 2 ;;
  esac
done

export NODE_PATH=/usr/share/nodejs # emscripten's JS tools use Debian's node modules
export EMCC_SKIP_SANITY_CHECK=1    # halves the cost of each of the hundreds of configure checks
# The order is the build order: each library finds the ones before it in the prefix.
packages=(zlib libpng1.6 libjpeg-turbo freetype tinyxml2 libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)

# The source package version apt would fetch now (the .dsc file's name carries it).
source_version() {
  apt-get source --print-uris -qq "$1" 2>/dev/null | awk -F"'" '/\.dsc/{print $2; exit}' | sed 's|.*/||'
}

versions=""
for p in "${packages[@]}"; do
  v=$(source_version "$p")
  if [ -z "$v" ]; then
    echo "web-deps: apt knows no source package $p: is the deb-src entry there (scripts/web-setup.sh)?" >&2
    exit 1
  fi
  versions+="$v "
done
# Bump when the build steps below change what they produce.
recipe=2
key=$(printf '%s\n%s\nrecipe %s\n' "$versions" "$(emcc --version | head -1)" "$recipe" | sha256sum | cut -c1-16)
cache=${KESTRELLE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrelle-web}
prefix="$cache/deps-$key"

if [ -f "$prefix/.complete" ]; then
  [ "$print_only" = 1 ] || echo "web-deps: reusing $prefix"
  echo "$prefix"
  exit 0
fi
if [ "$print_only" = 1 ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work-$key"
# What a stopped or failed build of any key left behind.
for d in "$cache"/work-* "$cache"/deps-*; do
  [ -d "$d" ] && [ ! -f "$d/.complete" ] && rm -rf "$d"
done
mkdir -p "$work" "$prefix"
start=$(date +%s)
echo "web-deps: building into $prefix (${jobs} jobs): ${versions}"

# As root, apt fetches as root (no sandbox user can write into a folder of ours).
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
(cd "$work" && for p in "${packages[@]}"; do apt-get source -qq "${sandbox[@]}" "$p" >/dev/null; done)
srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Every library static, optimised, without the programs and tests that come with it.
export CFLAGS="-O2" CXXFLAGS="-O2"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

build() { # name source-folder cmake-options...
  local name=$1 src=$2
  shift 2
  local t0
  t0=$(date +%s)
  emcmake cmake -S "$src" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log"; echo "web-deps: configuring $name failed (log: $work/$name.log)" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log"; echo "web-deps: building $name failed (log: $work/$name.log)" >&2; exit 1; }
  echo "web-deps: $name $(($(date +%s) - t0)) s"
}

# zlib's CMake file wants a Windows resource that Debian's source leaves out: its own configure.
t0=$(date +%s)
(cd "$(srcdir zlib)" && emconfigure ./configure --static --prefix="$prefix" &&
  emmake make -j "$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 ||
  { tail -30 "$work/zlib.log"; echo "web-deps: building zlib failed (log: $work/zlib.log)" >&2; exit 1; }
echo "web-deps: zlib $(($(date +%s) - t0)) s"
build png "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF -DZLIB_ROOT="$prefix"
build jpeg "$(srcdir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DSIZE_T=4 -DUNSIGNED_LONG=4 # wasm32: the size checks misread
# FreeType on our zlib: without it, it compiles a zlib of its own whose names clash with ours.
build freetype "$(srcdir freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build tinyxml2 "$(srcdir tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
# SDL without what the game never uses on a page (its 2D renderer, joysticks, haptics, sensors).
build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
  -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_CCACHE=OFF
sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
build sdl2-image "$(srcdir libsdl2-image)" "${sdl[@]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_GIF=OFF \
  -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DJPEG_INCLUDE_DIR="$prefix/include"
build sdl2-ttf "$(srcdir libsdl2-ttf)" "${sdl[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
build sdl2-mixer "$(srcdir libsdl2-mixer)" "${sdl[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF

echo "$versions" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
echo "web-deps: done in $(($(date +%s) - start)) s"
echo "$prefix"
