#!/usr/bin/env bash
# Installs the Debian packages Zedavozi needs to build, run and test, and
# makes the system language the tests run under (es_ES.UTF-8).
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libzip-dev
  libgtest-dev
  python3 python3-dbfread
  python3-pyftpdlib python3-openssl libxml2-utils
  xvfb xauth imagemagick
  fonts-liberation2 poppler-utils
  locales
)
# --clang: the compiler and runtimes of the sanitizer run and the fuzz targets.
if [ "${1:-}" = --clang ]; then packages+=(clang libclang-rt-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The school's own system language, which writes a comma before decimals.
if ! locale -a 2>/dev/null | grep -qix 'es_ES\.utf-\?8'; then
  echo "Making the locale es_ES.UTF-8"
  $sudo localedef -i es_ES -f UTF-8 es_ES.UTF-8
fi
