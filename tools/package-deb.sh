#!/usr/bin/env bash
# Builds the Debian packages of the project with CPack's DEB generator:
#   dist/talvenne_<version>_amd64.deb             the game (program, engine library, data,
#                                                 menu entry, icons)
#   dist/liblumoraengine-dev_<version>_amd64.deb  the engine's development files
# Install the game with `sudo apt install ./dist/talvenne_<version>_amd64.deb`: apt pulls
# the libraries it needs; the game is then in the menu and on the PATH as `talvenne`.
#
#   tools/package-deb.sh [BUILD_FOLDER]     (default: build, the Release build of run.sh)
#
# The build folder is configured for a /usr installation (program in /usr/games, data in
# /usr/share/talvenne, library in /usr/lib/<multiarch>); nothing is compiled again for it
# that the Release build already has.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source tools/deps.sh
lumora_install_packages "$LUMORA_RUN_PACKAGES dpkg-dev file"

build="$(realpath -m "${1:-build}")"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" >/dev/null
cmake --build "$build" -j"$(nproc)" --target Talvenne LumoraEngine
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$build/packages" >/dev/null)
mkdir -p dist
for deb in "$build"/packages/*.deb; do
  cp "$deb" dist/
  echo "dist/$(basename "$deb")"
done
