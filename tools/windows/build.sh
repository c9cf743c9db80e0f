#!/usr/bin/env bash
# Builds LumoraEngine and Talvenne for 64-bit Windows on Debian, with MinGW-w64.
#
#   tools/windows/build.sh              the engine DLL, the game, the example and the tests (Release)
#   tools/windows/build.sh --package    ...then dist/Talvenne-windows-x86_64.zip
#   tools/windows/build.sh --test       ...then runs the Windows tests under wine and Xvfb
#   tools/windows/build.sh --deps-only  only the dependency prefix
#   -j N                                N build jobs and N tests at once (default: $LUMORA_JOBS,
#                                       else the number of processors)
#
# It installs the cross compilers and wine with apt-get, then builds the libraries the
# engine uses (SDL2, GLEW, FreeType, Dear ImGui, stb; GLM's headers and GoogleTest's
# sources come from Debian's packages on this machine) from Debian's source packages
# into a prefix, and the project into build-windows/. The source packages are fetched
# through a private apt configuration with its own deb-src list; the machine's own
# sources are never changed. The prefix is kept in a folder named after the libraries'
# versions ($LUMORA_WINDOWS_CACHE, default ~/.cache/lumora/windows) and is built only
# when that folder is missing.
#
# The zip is made by CPack from the install rules of the game's component: one folder,
# Talvenne/, with the program and the engine's DLL (stripped, with their version
# information), the data and README.txt.
#
# The tests run under wine in a prefix of the build folder's own (build-windows/wine), made
# once with wine's crash dialog off (a crash fails at once instead of waiting for a
# click) and windows not managed (no window manager under Xvfb), and with one
# persistent wineserver for the whole run, ended afterwards (also when the run is
# interrupted).
#
# Environment: LUMORA_WINDOWS_BUILD (build folder, default build-windows),
# LUMORA_WINDOWS_CACHE, LUMORA_WINDOWS_TESTS=OFF to leave the tests out.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

package=0
deps_only=0
run_tests=0
jobs="${LUMORA_JOBS:-$(nproc)}"
while [ $# -gt 0 ]; do
  case "$1" in
    --package) package=1 ;;
    --test) run_tests=1 ;;
    --deps-only) deps_only=1 ;;
    -j) [ $# -ge 2 ] || { echo "-j needs a number of jobs" >&2; exit 2; }; jobs="$2"; shift ;;
    -j*) jobs="${1#-j}" ;;
    -h | --help) sed -n '2,33p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (--package, --test, --deps-only, -j N)" >&2; exit 2 ;;
  esac
  shift
done

source tools/deps.sh
lumora_install_packages "$LUMORA_WINDOWS_PACKAGES"

mingw=x86_64-w64-mingw32
cache="${LUMORA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumora/windows}"
build="${LUMORA_WINDOWS_BUILD:-$root/build-windows}"
# Raised when the way the prefix is built changes, so that old prefixes are not reused.
recipe=2

# ----------------------------------------------------------------------------- sources
apt_dir="$cache/apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
source_packages=(libsdl2 glew freetype imgui libstb)

prepare_apt() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  # The same suites as the machine's Debian, as source entries.
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  cat >"$apt_dir/sources.list" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
EOF
  apt-get "${apt_options[@]}" -q update >/dev/null
}

# "name-version" of each source package apt would fetch, in one line.
source_versions() {
  local package version line=""
  for package in "${source_packages[@]}"; do
    version="$(apt-get "${apt_options[@]}" source --print-uris "$package" 2>/dev/null |
      sed -n "s/^'[^']*' ${package}_\([^ ]*\)\.dsc .*/\1/p" | head -n 1)"
    [ -n "$version" ] || { echo "no source package found for $package" >&2; return 1; }
    line+="${package}-${version}_"
  done
  line+="googletest-$(dpkg-query -W -f='${Version}' googletest)_glm-$(dpkg-query -W -f='${Version}' libglm-dev)"
  echo "$line" | tr '~+:' '...'
}

# ----------------------------------------------------------------------------- libraries
cross_cmake() {
  # cmake for a library of the prefix: cross compilers, installed into $prefix.
  local source="$1" binary="$2"
  shift 2
  cmake -S "$source" -B "$binary" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DLUMORA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$binary.log" 2>&1 ||
    { tail -n 30 "$binary.log" >&2; return 1; }
  cmake --build "$binary" -j"$jobs" >>"$binary.log" 2>&1 || { tail -n 30 "$binary.log" >&2; return 1; }
  cmake --install "$binary" >>"$binary.log" 2>&1 || { tail -n 30 "$binary.log" >&2; return 1; }
}

# Each library of the prefix is one step; a step that finished is not run again when
# an interrupted build is resumed (the work folder keeps a mark per step).
step() {
  local name="$1"
  shift
  [ -f "$work/$name.done" ] && return 0
  echo "   $name"
  "$@"
  touch "$work/$name.done"
}

fetch_sources() {
  mkdir -p "$work/src"
  (cd "$work/src" && apt-get "${apt_options[@]}" -q source --download-only "${source_packages[@]}" >/dev/null)
  local dsc
  for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source --no-check -x "$dsc" >/dev/null)
  done
}

source_folder() { ls -d "$work"/src/"$1"-*/ | head -n 1; }

build_sdl2() {
  cross_cmake "$(source_folder libsdl2)" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_glew() {
  cross_cmake "$(source_folder glew)/build/cmake" "$work/glew" -DBUILD_UTILS=OFF
  # The static library alone, with the define its users need.
  local version
  version="$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/glew.pc")"
  rm -f "$prefix"/lib/libglew32.dll.a "$prefix"/bin/glew32.dll
  cat >"$prefix/lib/pkgconfig/glew.pc" <<EOF
prefix=$prefix
Name: glew
Description: The OpenGL Extension Wrangler library (static)
Version: ${version:-2.2.0}
Cflags: -I\${prefix}/include -DGLEW_STATIC
Libs: -L\${prefix}/lib -lglew32 -lopengl32
EOF
}

build_freetype() {
  cross_cmake "$(source_folder freetype)" "$work/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_stb() {
  # Debian's Makefile and pkg-config template, the static library only.
  local stb
  stb="$(source_folder libstb)"
  (make -C "$stb" -j"$jobs" CC="$mingw-gcc-posix" AR="$mingw-ar" PREFIX="$prefix" LIBDIR=lib libstb.a stb.pc &&
    make -C "$stb" PREFIX="$prefix" LIBDIR=lib install-static install-header) >"$work/stb.log" 2>&1 ||
    { tail -n 30 "$work/stb.log" >&2; return 1; }
}

build_imgui() {
  # Debian's Makefile with the two back-ends the engine uses.
  local imgui
  imgui="$(source_folder imgui)"
  local options=(CXX="$mingw-g++-posix" AR="$mingw-ar" PREFIX="$prefix" LIBDIR=lib VERSION=1.86 MULTIARCH="$mingw"
    PKG_CONFIG="env PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config"
    SRCS="$(cd "$imgui" && echo imgui*.cpp misc/cpp/*.cpp) backends/imgui_impl_opengl3.cpp backends/imgui_impl_sdl.cpp"
    HEADERS="$(cd "$imgui" && echo *.h misc/cpp/*.h)")
  (cd "$imgui" && make -j"$jobs" "${options[@]}" libimgui.a imgui.pc &&
    make "${options[@]}" install-static install-header) >"$work/imgui.log" 2>&1 ||
    { tail -n 30 "$work/imgui.log" >&2; return 1; }
  # A static Dear ImGui needs SDL2's library and what that needs, but none of what SDL's
  # pkg-config file adds for programs (its main, the windowed subsystem).
  local sdl
  sdl="$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --libs --static sdl2 | tr ' ' '\n' |
    grep -v -x -e '' -e '-lmingw32' -e '-mwindows' -e '-lSDL2main' | awk '!seen[$0]++' | tr '\n' ' ')"
  sed -i "s|^Libs: -L\${libdir} -limgui\$|Libs: -L\${libdir} -limgui $sdl|" "$prefix/lib/pkgconfig/imgui.pc"
}

copy_glm() {
  mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/lib/pkgconfig"
  cp -r /usr/include/glm "$prefix/include/"
  cp -r /usr/share/cmake/glm "$prefix/share/cmake/"
  sed "s|^prefix=.*|prefix=$prefix|" /usr/share/pkgconfig/glm.pc >"$prefix/lib/pkgconfig/glm.pc"
}

build_googletest() {
  cross_cmake /usr/src/googletest "$work/googletest" -DBUILD_GMOCK=ON
}

ensure_prefix() {
  prepare_apt
  local versions
  versions="$(source_versions)"
  prefix="$cache/prefix-$recipe-$versions"
  work="$prefix.work"
  if [ -f "$prefix/.complete" ]; then
    echo "== Windows libraries: $prefix (built before)"
    return 0
  fi
  echo "== Windows libraries: building $prefix"
  local started=$SECONDS
  mkdir -p "$work" "$prefix/lib/pkgconfig"
  step "sources" fetch_sources
  step "SDL2 (static)" build_sdl2
  step "GLEW (static)" build_glew
  step "FreeType (static)" build_freetype
  step "stb" build_stb
  step "Dear ImGui (SDL2 and OpenGL 3 back-ends)" build_imgui
  step "GLM (headers)" copy_glm
  step "GoogleTest" build_googletest
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "   done in $((SECONDS - started)) s"
}

ensure_prefix
[ "$deps_only" -eq 1 ] && exit 0

# ----------------------------------------------------------------------------- project
echo "== Windows build (MinGW-w64, Release) in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DLUMORA_WINDOWS_PREFIX="$prefix" \
  -DLUMORA_BUILD_TESTS="${LUMORA_WINDOWS_TESTS:-ON}" >/dev/null
cmake --build "$build" -j"$jobs"

# The DLLs a program needs that Windows does not have: each import that is not a system
# DLL must be in the package.
windows_dlls="^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|opengl32|msvcrt|cfgmgr32|hid|dinput8|uuid|comdlg32|winspool|psapi|ws2_32|api-ms-win-.*)\.dll$"
foreign_imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | grep -v -E "$windows_dlls" || true
}

if [ "$package" -eq 1 ]; then
  echo "== Windows package"
  rm -rf "$build/package"
  (cd "$build" && cpack -G ZIP -B "$build/package" >"$build/package.log" 2>&1) || { tail -n 30 "$build/package.log" >&2; exit 1; }
  mkdir -p "$root/dist"
  cp "$build/package/Talvenne-windows-x86_64.zip" "$root/dist/"
  # What the zip holds, checked as a player gets it.
  unpacked="$build/package/unzipped"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$root/dist/Talvenne-windows-x86_64.zip")
  for file in Talvenne.exe LumoraEngine.dll README.txt LumoraLib/GameConfig.config Assets/Levels; do
    [ -e "$unpacked/Talvenne/$file" ] || { echo "the zip lacks Talvenne/$file" >&2; exit 1; }
  done
  [ "$(ls "$unpacked")" = Talvenne ] || { echo "the zip holds more than one folder: $(ls "$unpacked")" >&2; exit 1; }
  for binary in "$unpacked/Talvenne/Talvenne.exe" "$unpacked/Talvenne/LumoraEngine.dll"; do
    for dll in $(foreign_imports "$binary"); do
      [ "$dll" = "lumoraengine.dll" ] && continue
      echo "$(basename "$binary") needs $dll, which is not in the package" >&2
      exit 1
    done
    # Stripped: no symbol table, no debugging sections.
    if x86_64-w64-mingw32-objdump -h "$binary" | grep -q -E ' \.debug_| \.stab'; then
      echo "$(basename "$binary") in the zip carries debugging information" >&2
      exit 1
    fi
    if [ -n "$(x86_64-w64-mingw32-nm "$binary" 2>/dev/null | head -n 1)" ]; then
      echo "$(basename "$binary") in the zip carries its symbol table" >&2
      exit 1
    fi
  done
  echo "   dist/Talvenne-windows-x86_64.zip ($(du -h "$root/dist/Talvenne-windows-x86_64.zip" | cut -f1))"
fi

if [ "$run_tests" -eq 1 ]; then
  echo "== Windows tests (under wine)"
  export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The wineserver of this prefix (and every program it runs) ends with the script, also
  # when it is interrupted.
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if [ ! -f "$WINEPREFIX/.lumora-ready" ]; then
    # A new prefix: no crash dialog, no window manager's part in window handling.
    wineboot --init >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.lumora-ready"
  fi
  if [ "$package" -eq 1 ]; then
    # The game's runs are made by the program of the package, unzipped.
    export LUMORA_GAME_PROGRAM="Z:$unpacked/Talvenne/Talvenne.exe"
  fi
  # One wineserver for every test program, ended afterwards whatever happens.
  # Wine's own services start first, with their output away from the tests' (a test's
  # output pipe held open by them would keep CTest waiting for ever).
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh -c '
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
    SDL_AUDIODRIVER=dummy ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$2"
    status=$?
    wineserver -k
    exit $status' sh "$build" "$jobs"
fi
