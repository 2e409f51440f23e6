#!/usr/bin/env bash
# Installs the Debian packages Zedavozi needs to build, run and test.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libzip-dev
  libgtest-dev
  python3 python3-dbfread
  python3-pyftpdlib libxml2-utils
  xvfb xauth imagemagick
  fonts-liberation2 poppler-utils
)
# --clang: the compiler and runtimes of the sanitizer run and the fuzz targets.
if [ "${1:-}" = --clang ]; then packages+=(clang libclang-rt-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
