#!/usr/bin/env bash
# Builds the project's three Debian packages with CPack's DEB generator:
#   dist/liblumoraengine0_<version>_amd64.deb     the engine's shared library
#   dist/liblumoraengine-dev_<version>_amd64.deb  headers, CMake package, pkg-config file
#   dist/talvenne_<version>_amd64.deb             the game: program, data, menu entry,
#                                                 icons, manual page
# Install the game with `sudo apt install ./dist/talvenne_<version>_amd64.deb
# ./dist/liblumoraengine0_<version>_amd64.deb`: apt pulls in the libraries they need;
# the game is then in the menu and on the PATH as `talvenne`.
#
#   tools/package-deb.sh [-j N] [BUILD_FOLDER]     (default: build-deb)
#
# The build folder is the packages' own (a developer's build/ is never touched): it is
# configured for a /usr installation (program in /usr/games, data in /usr/share/talvenne,
# library in /usr/lib/<multiarch>) with Debian's build flags (dpkg-buildflags, every
# hardening feature); the data's fonts are links to Debian's font packages. Packages of
# other versions are removed from dist/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs="$(nproc)"
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "package-deb.sh: unknown option $1 (-j N, BUILD_FOLDER)" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
build="$(realpath -m "${build:-build-deb}")"

source tools/deps.sh
lumora_install_packages "$LUMORA_PACKAGE_PACKAGES"

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
# Debian's compiler and linker flags; the packaged binaries are stripped, so no debug
# information is compiled.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | sed -e 's/\(^\| \)-g\( \|$\)/ /g'; }
CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DLUMORA_SYSTEM_FONTS=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" >/dev/null
# What the packages hold, and nothing else (CPack installs without building the rest).
cmake --build "$build" -j"$jobs" --target Talvenne LumoraEngine
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$build/packages" >/dev/null)

mkdir -p dist
for deb in "$build"/packages/*.deb; do
  name="$(basename "$deb" | cut -d_ -f1)"
  # Older (or newer) builds of the same package.
  for old in dist/"${name}"_*_amd64.deb; do
    [ -e "$old" ] && [ "$(basename "$old")" != "$(basename "$deb")" ] && rm -f "$old"
  done
  cp "$deb" dist/
  echo "dist/$(basename "$deb")"
done
