#!/usr/bin/env bash
# Installs what the web build and its browser tests need on a Debian machine, beside what
# scripts/setup.sh installs: emscripten, dpkg-dev (apt-get source), chromium, Debian's source
# package index (a deb-src entry in a file of its own), and the pinned npm packages of the browser
# tests. Idempotent: a second run installs nothing and costs a second.
#   scripts/web-setup.sh [--no-browser]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
browser=1
[ "${1:-}" = "--no-browser" ] && browser=0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
apt_env=(env DEBIAN_FRONTEND=noninteractive)

bash "$root/scripts/setup.sh" >/dev/null

# The source packages of the SDL2 family and its codecs come from Debian's deb-src index.
src_list=/etc/apt/sources.list.d/kestrelle-web-src.sources
update=0
if [ ! -f "$src_list" ]; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "web-setup: adding Debian's source index ($src_list)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  update=1
fi

packages=(emscripten dpkg-dev)
[ "$browser" = 1 ] && packages+=(chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$update" = 1 ] || [ "${#missing[@]}" -gt 0 ]; then
  "${sudo_cmd[@]}" "${apt_env[@]}" apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "web-setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" "${apt_env[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# puppeteer-core drives the system chromium and downloads no browser of its own.
tests="$root/tests/web"
if [ "$browser" = 1 ] && { [ ! -d "$tests/node_modules" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; }; then
  echo "web-setup: installing the browser tests' npm packages"
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
