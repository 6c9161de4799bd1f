#!/usr/bin/env bash
# Installs everything the game, the content tool and the tests need on a Debian machine.
# Idempotent: installs only what is missing, so a second run costs a few seconds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1 mesa-utils
  nlohmann-json3-dev libutfcpp-dev libtinyxml2-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev librsvg2-dev libjpeg62-turbo-dev libpng-dev libmp3lame-dev
  fonts-crosextra-carlito fonts-noto-cjk fonttools
  xvfb xauth
  dpkg-dev file lintian appstream desktop-file-utils
  clang libclang-rt-14-dev
)
# Node.js may come from another source with its own npm; the Debian packages only fill a gap.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The pinned art packages of the content tool.
art="$root/tools/assetgen"
if [ -f "$art/package.json" ]; then
  if [ ! -d "$art/node_modules" ] || [ "$art/package-lock.json" -nt "$art/node_modules/.package-lock.json" ]; then
    echo "setup: installing the art packages"
    (cd "$art" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
echo "setup: ready"
