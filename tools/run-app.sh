#!/usr/bin/env bash
# Installs what is missing, builds and starts Zedavozi.
#   --fresh (or ZEDAVOZI_FRESH=1): start with a new, empty data folder in /tmp
#   instead of the user's, to try the program without touching its files.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh="${ZEDAVOZI_FRESH:-}"
if [ "${1:-}" = "--fresh" ]; then
  fresh=1
  shift
fi
tools/install-deps.sh
tools/build.sh
if [ -n "$fresh" ]; then
  XDG_DATA_HOME="$(mktemp -d /tmp/zedavozi-home.XXXXXX)"
  export XDG_DATA_HOME
  echo "Data folder: $XDG_DATA_HOME/zedavozi"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a build/src/zedavozi "$@"
fi
exec build/src/zedavozi "$@"
