#!/usr/bin/env bash
# Builds LumoraEngine and Talvenne for web browsers (WebAssembly, with threads) on Debian,
# with Debian's emscripten.
#
#   tools/web/build.sh              the game, the example and the tests (Release) in build-web/
#   tools/web/build.sh --package    ...then dist/Talvenne-web/ and dist/Talvenne-web.zip
#   tools/web/build.sh --test       ...then runs the tests (ctest)
#   tools/web/build.sh --deps-only  only the dependency prefix; its path is the last line
#                                   of the output ("prefix: PATH")
#   -j N                            N build jobs and N tests at once (default: $LUMORA_JOBS,
#                                   else the number of processors)
#
# It installs emscripten, binaryen, Chromium and what fetches Debian's source packages
# with apt-get, then builds the libraries the engine uses (SDL2 with its emscripten video
# and audio drivers, FreeType, stb and Dear ImGui with its SDL2 and OpenGL 3 back-ends;
# GLM's headers and GoogleTest's sources come from Debian's packages on this machine)
# into a prefix, as static libraries compiled with -pthread, each with a pkg-config file
# named as Debian names it (sdl2, freetype2, stb, imgui, glm, plus gtest and gmock).
# The source packages are fetched through a private apt configuration with its own
# deb-src list; the machine's own sources are never changed. The prefix is kept in a
# folder named after the libraries' versions and emscripten's ($LUMORA_WEB_CACHE, default
# ~/.cache/lumora/web) and is built only when that folder is missing; an interrupted
# build resumes at the library it stopped in. Each step's output goes to a log, shown
# when the step fails.
#
# The page: the program (Talvenne.js, .wasm, .data and .worker.js) and tools/web/index.html
# are gathered into BUILD/web/, which tools/web/run.sh and tools/web/serve.sh serve
# (threads need the two cross-origin isolation headers they send). --package copies that
# folder to dist/Talvenne-web/ and zips it.
#
# Environment: LUMORA_WEB_BUILD (build folder, default build-web), LUMORA_WEB_CACHE,
# LUMORA_WEB_TESTS=OFF to leave the tests out.
set -euo pipefail
script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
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
    -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$script"; exit 0 ;;
    *) echo "unknown option: $1 (--package, --test, --deps-only, -j N)" >&2; exit 2 ;;
  esac
  shift
done
case "$jobs" in '' | *[!0-9]* | 0) echo "-j needs a number of jobs of 1 or more, not \"$jobs\"" >&2; exit 2 ;; esac

source tools/deps.sh
lumora_install_packages "$LUMORA_WEB_PACKAGES"

# Debian's emscripten finds its JavaScript modules (acorn...) through Debian's node
# folder; a node from elsewhere earlier on PATH does not look there by itself.
export NODE_PATH=/usr/share/nodejs
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

cache="${LUMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumora/web}"
build="${LUMORA_WEB_BUILD:-build-web}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
# Raised when the way the prefix is built changes, so that old prefixes are not reused.
recipe=1

# Whatever this script starts in the background (nothing does today; a test may) ends
# with it, also when it is interrupted.
stop_children() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
}
trap stop_children EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ----------------------------------------------------------------------------- sources
apt_dir="$cache/apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
source_packages=(libsdl2 freetype imgui libstb)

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
  apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 ||
    { tail -n 30 "$apt_dir/update.log" >&2; return 1; }
}

# "name-version" of each source package apt would fetch and of the compiler, in one line.
source_versions() {
  local package version line=""
  for package in "${source_packages[@]}"; do
    version="$(apt-get "${apt_options[@]}" source --print-uris "$package" 2>/dev/null |
      sed -n "s/^'[^']*' ${package}_\([^ ]*\)\.dsc .*/\1/p" | head -n 1)"
    [ -n "$version" ] || { echo "no source package found for $package" >&2; return 1; }
    line+="${package}-${version}_"
  done
  line+="googletest-$(dpkg-query -W -f='${Version}' googletest)_glm-$(dpkg-query -W -f='${Version}' libglm-dev)"
  line+="_emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
  echo "$line" | tr '~+:' '...'
}

# ----------------------------------------------------------------------------- libraries
# Every library is compiled with -pthread: one object without it fails the threaded link.
web_flags="-O2 -pthread"

web_cmake() {
  # cmake for a library of the prefix: emscripten's compilers, installed into $prefix.
  local source="$1" binary="$2"
  shift 2
  emcmake cmake -S "$source" -B "$binary" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_CXX_FLAGS="-pthread" \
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
  rm -rf "$work/src"
  mkdir -p "$work/src"
  (cd "$work/src" && apt-get "${apt_options[@]}" -q source --download-only "${source_packages[@]}") \
    >"$work/sources.log" 2>&1 || { tail -n 30 "$work/sources.log" >&2; return 1; }
  local dsc
  for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source --no-check -x "$dsc") >>"$work/sources.log" 2>&1 ||
      { tail -n 30 "$work/sources.log" >&2; return 1; }
  done
}

source_folder() { ls -d "$work"/src/"$1"-*/ | head -n 1; }

# pkg-config of the prefix alone.
prefix_pkg_config() { PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" pkg-config "$@"; }

# Adds -pthread to a pkg-config file's compile and link flags (users must compile and
# link with it too), once.
add_pthread() {
  local pc="$prefix/lib/pkgconfig/$1.pc"
  grep -q '^Cflags:.*-pthread' "$pc" || sed -i 's/^Cflags:\(.*\)$/Cflags:\1 -pthread/' "$pc"
  grep -q '^Libs:.*-pthread' "$pc" || sed -i 's/^Libs:\(.*\)$/Libs:\1 -pthread/' "$pc"
}

build_sdl2() {
  web_cmake "$(source_folder libsdl2)" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=ON
  add_pthread sdl2
}

build_freetype() {
  web_cmake "$(source_folder freetype)" "$work/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  add_pthread freetype2
}

build_stb() {
  # Debian's Makefile and pkg-config template, the static library only. stb_dxt.c uses
  # memcpy without its header, an error for this clang unless lowered to a warning.
  local stb
  stb="$(source_folder libstb)"
  (make -C "$stb" -j"$jobs" CC="ccache emcc" AR=emar PREFIX="$prefix" LIBDIR=lib \
    CFLAGS="$web_flags -Wno-error=implicit-function-declaration" libstb.a stb.pc &&
    make -C "$stb" PREFIX="$prefix" LIBDIR=lib install-static install-header) >"$work/stb.log" 2>&1 ||
    { tail -n 30 "$work/stb.log" >&2; return 1; }
  add_pthread stb
}

build_imgui() {
  # Debian's Makefile with the two back-ends the engine uses; headers where Debian puts
  # them (include/imgui, include/imgui/backends).
  local imgui
  imgui="$(source_folder imgui)"
  local options=(CXX="ccache em++" AR=emar PREFIX="$prefix" LIBDIR=lib VERSION=1.86 MULTIARCH=wasm32-emscripten
    CXXFLAGS="$web_flags" PKG_CONFIG="env PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= pkg-config"
    SRCS="$(cd "$imgui" && echo imgui*.cpp misc/cpp/*.cpp) backends/imgui_impl_opengl3.cpp backends/imgui_impl_sdl.cpp"
    HEADERS="$(cd "$imgui" && echo *.h misc/cpp/*.h)")
  (cd "$imgui" && make -j"$jobs" "${options[@]}" libimgui.a imgui.pc &&
    make "${options[@]}" install-static install-header) >"$work/imgui.log" 2>&1 ||
    { tail -n 30 "$work/imgui.log" >&2; return 1; }
  # A static Dear ImGui needs SDL2's library and what that needs.
  local sdl
  sdl="$(prefix_pkg_config --libs --static sdl2 | tr ' ' '\n' | grep -v -x -e '' | awk '!seen[$0]++' | tr '\n' ' ')"
  sed -i "s|^Libs: -L\${libdir} -limgui\$|Libs: -L\${libdir} -limgui ${sdl% }|" "$prefix/lib/pkgconfig/imgui.pc"
  add_pthread imgui
}

copy_glm() {
  mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/lib/pkgconfig"
  rm -rf "$prefix/include/glm"
  cp -r /usr/include/glm "$prefix/include/"
  cp -r /usr/share/cmake/glm "$prefix/share/cmake/"
  sed "s|^prefix=.*|prefix=$prefix|" /usr/share/pkgconfig/glm.pc >"$prefix/lib/pkgconfig/glm.pc"
}

build_googletest() {
  web_cmake /usr/src/googletest "$work/googletest" -DBUILD_GMOCK=ON
  local pc
  for pc in gtest gtest_main gmock gmock_main; do
    [ -f "$prefix/lib/pkgconfig/$pc.pc" ] && add_pthread "$pc"
  done
}

# A program linked against every library of the prefix, with the link flags the game
# uses, must link: a library compiled without -pthread or missing a dependency fails here
# instead of in the project.
check_prefix() {
  local check="$work/check"
  mkdir -p "$check"
  cat >"$check/check.cpp" <<'EOF'
#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image.h>
#include <glm/glm.hpp>
int main()
{
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    int w = 0, h = 0, n = 0;
    stbi_info_from_memory(nullptr, 0, &w, &h, &n);
    ImGui::CreateContext();
    ImGui_ImplOpenGL3_Init("#version 300 es");
    ImGui_ImplSDL2_InitForOpenGL(nullptr, nullptr);
    SDL_Init(0);
    return static_cast<int>(glm::length(glm::vec2(0.0f)));
}
EOF
  # shellcheck disable=SC2046
  em++ -std=c++20 -O1 -pthread "$check/check.cpp" -o "$check/check.js" \
    $(prefix_pkg_config --cflags --libs sdl2 freetype2 stb imgui glm) \
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 >"$check/check.log" 2>&1 ||
    { tail -n 30 "$check/check.log" >&2; return 1; }
}

ensure_prefix() {
  prepare_apt
  local versions
  versions="$(source_versions)"
  prefix="$cache/prefix-$recipe-$versions"
  work="$prefix.work"
  if [ -f "$prefix/.complete" ]; then
    echo "== Web libraries: $prefix (built before)"
    return 0
  fi
  echo "== Web libraries: building $prefix"
  local started=$SECONDS
  mkdir -p "$work" "$prefix/lib/pkgconfig"
  step "sources" fetch_sources
  step "SDL2 (static, emscripten drivers, threads)" build_sdl2
  step "FreeType (static)" build_freetype
  step "stb" build_stb
  step "Dear ImGui (SDL2 and OpenGL 3 back-ends)" build_imgui
  step "GLM (headers)" copy_glm
  step "GoogleTest" build_googletest
  step "link check" check_prefix
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "   done in $((SECONDS - started)) s"
}

ensure_prefix
if [ "$deps_only" -eq 1 ]; then
  echo "prefix: $prefix"
  exit 0
fi

# ----------------------------------------------------------------------------- project
echo "== Web build (emscripten, Release) in $build"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
mkdir -p "$build"
configure_log="$build/configure.log"
mkdir -p "$(dirname "$build")"
# Test programs that need no browser run under node; a node newer than emscripten 3.1.6
# loads the .wasm with its own fetch() (and fails) unless that is turned off.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMORA_WEB_PREFIX="$prefix" \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
  -DLUMORA_BUILD_TESTS="${LUMORA_WEB_TESTS:-ON}" >"$configure_log" 2>&1 ||
  { tail -n 40 "$configure_log" >&2; exit 1; }
cmake --build "$build" -j"$jobs"

# The page's folder: the program's files beside tools/web/index.html.
program_files=(Talvenne.js Talvenne.wasm Talvenne.data)
# The game's CMake links it into $build/web itself; elsewhere in the build folder only a
# build that puts it somewhere else (never the runner's self-test program, whose page
# is also called Talvenne.js) is looked for.
program_js=""
if [ -f "$build/web/Talvenne.js" ]; then program_js="$build/web/Talvenne.js"; else
  program_js="$(find "$build" -name Talvenne.js -not -path "$build/web/*" -not -path "$build/selftest/*" \
    -not -path "*/CMakeFiles/*" | head -n 1)"
fi
[ -n "$program_js" ] || { echo "the build made no Talvenne.js" >&2; exit 1; }
program_dir="$(dirname "$program_js")"
[ -f "$program_dir/Talvenne.worker.js" ] && program_files+=(Talvenne.worker.js)
for file in "${program_files[@]}"; do
  [ -f "$program_dir/$file" ] || { echo "the build made no $file beside $program_js" >&2; exit 1; }
done
mkdir -p "$build/web"
if [ "$program_dir" != "$build/web" ]; then
  for file in "${program_files[@]}"; do
    # Hard links where the file system allows them (Talvenne.data is large).
    rm -f "$build/web/$file"
    ln "$program_dir/$file" "$build/web/$file" 2>/dev/null || cp "$program_dir/$file" "$build/web/$file"
  done
fi
cp "$root/tools/web/index.html" "$build/web/index.html"
echo "   page: $build/web (tools/web/serve.sh $build/web, or tools/web/run.sh --dir $build/web)"

if [ "$package" -eq 1 ]; then
  echo "== Web package"
  mkdir -p "$root/dist"
  rm -rf "$root/dist/Talvenne-web" "$root/dist/Talvenne-web.zip"
  mkdir "$root/dist/Talvenne-web"
  for file in index.html "${program_files[@]}"; do
    cp "$build/web/$file" "$root/dist/Talvenne-web/"
  done
  (cd "$root/dist" && cmake -E tar cf Talvenne-web.zip --format=zip Talvenne-web)
  # What the zip holds, checked as a player gets it.
  unpacked="$build/package-check"
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$root/dist/Talvenne-web.zip")
  [ "$(ls "$unpacked")" = Talvenne-web ] || { echo "the zip holds more than one folder: $(ls "$unpacked")" >&2; exit 1; }
  for file in index.html "${program_files[@]}"; do
    cmp -s "$unpacked/Talvenne-web/$file" "$build/web/$file" || { echo "the zip lacks Talvenne-web/$file" >&2; exit 1; }
  done
  rm -rf "$unpacked"
  echo "   dist/Talvenne-web/ and dist/Talvenne-web.zip ($(du -h "$root/dist/Talvenne-web.zip" | cut -f1))"
fi

if [ "$run_tests" -eq 1 ]; then
  echo "== Web tests"
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
fi
