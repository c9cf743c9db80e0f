#!/usr/bin/env bash
# Checks the project's three Debian packages (tools/package-deb.sh) without installing
# them:
#   - lintian finds no error and no warning in any of them (the packages' own overrides
#     name, with their reasons, what is meant as it is);
#   - their control data: names, sections, each package's dependencies (the game and
#     the development files on the library of the same version, not on each other; the
#     library's shlibs file and ldconfig trigger);
#   - their contents: the library alone in liblumoraengine0, headers, CMake package and
#     pkg-config file in liblumoraengine-dev, the program, data, menu entry, icons and
#     manual page in talvenne, a copyright file and a changelog in each;
#   - a game built from the unpacked development files with pkg-config gets its
#     dependency on liblumoraengine0 from dpkg-shlibdeps, as a packaged game would;
#   - the manual page names every option the program's --help lists;
#   - a run of the installed program (the library and game unpacked into a throw-away
#     root, under a virtual display, the player's folders in a scratch home): it finds
#     its data from its installed place, shows the splash, writes its log into the
#     player's data folder and nothing into the installed tree.
#
#   tests/install/deb_check.sh DIST_FOLDER [WORK_FOLDER]
#
# DIST_FOLDER holds the three packages of one version. WORK_FOLDER (default: a new
# temporary folder) is emptied first, but only when it is one this script made before
# (it carries the mark .deb_check) or is empty: anything else is refused.
set -euo pipefail
fail() {
  echo "deb_check: $*" >&2
  exit 1
}
[ $# -ge 1 ] && [ $# -le 2 ] || fail "usage: deb_check.sh DIST_FOLDER [WORK_FOLDER]"
dist="$(realpath "$1")"
if [ $# -ge 2 ]; then
  work="$(realpath -m "$2")"
  if [ -e "$work" ] && [ ! -f "$work/.deb_check" ] && [ -n "$(ls -A "$work" 2>/dev/null || echo not-a-folder)" ]; then
    fail "$work exists and was not made by deb_check.sh: refusing to empty it"
  fi
  rm -rf "$work"
else
  work="$(mktemp -d)"
fi
mkdir -p "$work"
touch "$work/.deb_check"

# One version of each package.
package_file() {
  local found=("$dist/$1"_*_amd64.deb)
  [ -e "${found[0]}" ] || fail "no $1 package in $dist"
  [ ${#found[@]} -eq 1 ] || fail "several $1 packages in $dist: ${found[*]}"
  echo "${found[0]}"
}
library="$(package_file liblumoraengine0)"
development="$(package_file liblumoraengine-dev)"
game="$(package_file talvenne)"
version="$(dpkg-deb -f "$game" Version)"
multiarch=x86_64-linux-gnu

# lintian: errors and warnings fail the check; what each package overrides is listed in
# its /usr/share/lintian/overrides/<package> with the reason.
lintian --fail-on error,warning --tag-display-limit 0 "$library" "$development" "$game" >"$work/lintian" 2>&1 ||
  fail "lintian: $(cat "$work/lintian")"

# Control data.
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$library" "$development" "$game"; do
  [ "$(field "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
  [ "$(field "$deb" Architecture)" = amd64 ] || fail "$(basename "$deb") is not an amd64 package"
done
[ "$(field "$library" Section)" = libs ] || fail "liblumoraengine0 is not in section libs"
[ "$(field "$development" Section)" = libdevel ] || fail "liblumoraengine-dev is not in section libdevel"
[ "$(field "$game" Section)" = games ] || fail "talvenne is not in section games"
depends_on() {
  # depends_on DEB PACKAGE: PACKAGE is among the dependencies of DEB.
  field "$1" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | grep -q -x -F "$2"
}
exact="liblumoraengine0 (= $version)"
field "$game" Depends | grep -q -F "$exact" || fail "talvenne does not depend on $exact: $(field "$game" Depends)"
field "$development" Depends | grep -q -F "$exact" ||
  fail "liblumoraengine-dev does not depend on $exact: $(field "$development" Depends)"
! depends_on "$development" talvenne || fail "liblumoraengine-dev depends on the game"
! depends_on "$game" liblumoraengine-dev || fail "talvenne depends on the development files"
for library_package in libsdl2-2.0-0 libglew2.2 libfreetype6 libstb0 libstdc++6 libc6; do
  depends_on "$library" "$library_package" || fail "liblumoraengine0 does not depend on $library_package"
done
dpkg-deb -e "$library" "$work/library-control"
[ "$(cat "$work/library-control/shlibs")" = "libLumoraEngine 0 liblumoraengine0 (>= $version)" ] ||
  fail "liblumoraengine0's shlibs file: $(cat "$work/library-control/shlibs" 2>/dev/null)"
grep -q -x 'activate-noawait ldconfig' "$work/library-control/triggers" || fail "liblumoraengine0 has no ldconfig trigger"
if grep -q -s ldconfig "$work/library-control/postinst" "$work/library-control/postrm"; then
  fail "liblumoraengine0's maintainer scripts call ldconfig"
fi

# Contents.
contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed -e 's|^\./|/|' -e 's|/$||'; }
has() {
  # has LIST PATH...: each path is in the list.
  local list="$1"
  shift
  for path in "$@"; do grep -q -F -x "$path" <<<"$list" || fail "no $path in the package"; done
}
lacks() {
  # lacks LIST REGEX WHAT
  if grep -q -E "$2" <<<"$1"; then fail "$3: $(grep -E "$2" <<<"$1" | head -n 3 | tr '\n' ' ')"; fi
}
library_files="$(contents "$library")"
development_files="$(contents "$development")"
game_files="$(contents "$game")"
for package in liblumoraengine0 liblumoraengine-dev talvenne; do
  case $package in
    liblumoraengine0) files="$library_files" ;;
    liblumoraengine-dev) files="$development_files" ;;
    talvenne) files="$game_files" ;;
  esac
  has "$files" "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.gz"
done
has "$library_files" "/usr/lib/$multiarch/libLumoraEngine.so.0" "/usr/lib/$multiarch/libLumoraEngine.so.$version"
lacks "$library_files" '^/usr/(include|games|bin|share/(talvenne|LumoraEngine|applications))|\.so$' \
  "liblumoraengine0 holds more than the library"
has "$development_files" "/usr/lib/$multiarch/libLumoraEngine.so" /usr/include/LumoraEngine/Lumora.h \
  "/usr/lib/$multiarch/cmake/LumoraEngine/LumoraEngineConfig.cmake" "/usr/lib/$multiarch/pkgconfig/LumoraEngine.pc" \
  /usr/share/LumoraEngine/LumoraLib/Splash.lumora
lacks "$development_files" '\.so\.[0-9]|^/usr/games' "liblumoraengine-dev holds the library or the game"
has "$game_files" /usr/games/Talvenne /usr/games/talvenne /usr/share/applications/talvenne.desktop \
  /usr/share/talvenne/LumoraLib/GameConfig.config /usr/share/talvenne/LumoraLib/EngineConfig.config \
  /usr/share/talvenne/LumoraLib/Splash.lumora "/usr/share/talvenne/Assets/Levels" /usr/share/man/man6/talvenne.6.gz
for size in 16 24 32 48 64 128 256; do
  has "$game_files" "/usr/share/icons/hicolor/${size}x${size}/apps/talvenne.png"
done
lacks "$game_files" '^/usr/(include|lib)/' "talvenne holds the library or development files"
dpkg-deb --fsys-tarfile "$game" | tar -xO ./usr/share/applications/talvenne.desktop >"$work/talvenne.desktop"
desktop-file-validate "$work/talvenne.desktop"

# The unpacked packages: the library and the game as installed, the development files
# beside them.
root="$work/root"
for deb in "$library" "$game" "$development"; do dpkg-deb -x "$deb" "$root"; done
# The fonts the packages link to come with the font packages they depend on: this
# machine's copies of those packages' files stand in for them.
for font_package in $(field "$game" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep '^fonts-'); do
  dpkg-query -L "$font_package" >/dev/null 2>&1 || fail "$font_package, which the game depends on, is not installed here"
  dpkg-query -L "$font_package" | while read -r file; do
    if [ -f "$file" ] && [[ "$file" == /usr/share/fonts/* ]]; then
      mkdir -p "$root$(dirname "$file")"
      cp "$file" "$root$file"
    fi
  done
done
# Every link of the packages leads somewhere.
broken="$(cd "$root" && find . -xtype l)"
[ -z "$broken" ] || fail "links of the packages lead nowhere: $broken"

# A game packaged on the engine: built with the unpacked development files through
# pkg-config, its dependency on the library comes from the library package's shlibs file.
outside="$work/outside"
mkdir -p "$outside/debian/liblumoraengine0" "$outside/debian/hello/usr/games" "$outside/debian/hello/DEBIAN"
dpkg-deb -R "$library" "$outside/debian/liblumoraengine0"
: >"$outside/debian/control"
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck disable=SC2046
c++ -o "$outside/debian/hello/usr/games/hello" "$source_root/examples/hello/main.cpp" \
  $(PKG_CONFIG_PATH="$root/usr/lib/$multiarch/pkgconfig" pkg-config --cflags --libs LumoraEngine) ||
  fail "the example does not build with the packaged development files"
shlibdeps="$(cd "$outside" && dpkg-shlibdeps -O debian/hello/usr/games/hello 2>"$work/shlibdeps.err")" ||
  fail "dpkg-shlibdeps: $(cat "$work/shlibdeps.err")"
grep -q -F "liblumoraengine0 (>= $version)" <<<"$shlibdeps" ||
  fail "dpkg-shlibdeps gives a game on the engine no dependency on liblumoraengine0: $shlibdeps"

# The manual page names every option of --help.
man_page="$(gzip -dc "$root/usr/share/man/man6/talvenne.6.gz" | sed 's/\\-/-/g')"
usage="$(LD_LIBRARY_PATH="$root/usr/lib/$multiarch" "$root/usr/games/talvenne" --help)"
grep -q '^usage: talvenne ' <<<"$usage" || fail "--help does not name the program: $usage"
for option in $(grep -o -E '^  --[a-z-]+' <<<"$usage"); do
  grep -q -F -- "$option" <<<"$man_page" || fail "the manual page does not describe $option"
done

# A run of the installed program.
(cd "$root" && find . -printf '%p %s %T@\n' | sort) >"$work/before"
home="$work/home"
mkdir -p "$home"
status=0
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x720x24" "$root/usr/games/talvenne" --deterministic --frames 120 \
  --screenshot "60:$work/splash.png" >"$work/output" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status: $(cat "$work/output")"
log="$home/.local/share/talvenne/LumoraEngine.log"
[ -f "$log" ] || fail "no log in the player's data folder ($log)"
grep -q '"Memory Leaks: 0"' "$log" || fail "the run did not end cleanly: $(tail -n 20 "$log")"
if grep -q 'not found' "$log"; then fail "the installed data is incomplete: $(grep 'not found' "$log" | head -n 5)"; fi
(cd "$root" && find . -printf '%p %s %T@\n' | sort) >"$work/after"
diff "$work/before" "$work/after" >"$work/changes" || fail "the run wrote into the installed tree: $(cat "$work/changes")"
# The splash is on screen: the picture is not one flat colour.
python3 - "$work/splash.png" <<'PY' || fail "the splash screenshot is blank"
import sys, zlib, struct
data = open(sys.argv[1], "rb").read()
chunks, at = [], 8
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        chunks.append(data[at + 8:at + 8 + length])
    at += 12 + length
pixels = zlib.decompress(b"".join(chunks))
sys.exit(0 if len(set(pixels[i:i + 3] for i in range(1, len(pixels) - 3, 997))) > 8 else 1)
PY
echo "deb_check: the three packages of version $version are lintian-clean, complete, give games their dependency, and the game installs, starts and keeps out of its installed tree"
