#!/usr/bin/env bash
# Installs what is missing, builds and starts Zedavozi.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a build/src/zedavozi "$@"
fi
exec build/src/zedavozi "$@"
