#!/usr/bin/env bash
# Builds LumoraEngine and Talvenne (Release) and runs the game. Options after the
# script name go to the game (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
lumora_install_packages "$LUMORA_RUN_PACKAGES"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the game under a virtual display (Xvfb); nothing will be visible."
  exec xvfb-run -a -s "-screen 0 1280x720x24" build/bin/Talvenne "$@"
fi
exec build/bin/Talvenne "$@"
