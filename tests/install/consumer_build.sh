#!/usr/bin/env bash
# Installs the engine into a scratch prefix and builds the example game against it as
# an outside project would: once through find_package(LumoraEngine), once through
# pkg-config. With a toolchain file (the Windows build), the outside game is built with
# it too and its program starts under wine with the installed DLL beside it.
#   consumer_build.sh BUILD_DIR SOURCE_DIR [TOOLCHAIN_FILE WINDOWS_PREFIX]
set -euo pipefail
build_dir="$1"
source_dir="$2"
toolchain="${3:-}"
windows_prefix="${4:-}"
work="$(pwd)/install_check"
rm -rf "$work"
mkdir -p "$work/consumer"
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
# The library folder is the one the build was configured with (lib, or lib/<multiarch>).
pkgconfig="$(dirname "$(find "$work/prefix" -name LumoraEngine.pc | head -n 1)")"

cp "$source_dir/examples/hello/main.cpp" "$work/consumer/"
cat > "$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Consumer CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(LumoraEngine CONFIG REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE LumoraEngine::LumoraEngine)
# The engine's headers and macros compile cleanly with no flag of the engine's own.
target_compile_options(consumer PRIVATE -Wall -Wextra -Werror)
CMAKE
cross=()
compiler=c++
program=consumer
if [ -n "$toolchain" ]; then
  cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUMORA_WINDOWS_PREFIX="$windows_prefix")
  compiler=x86_64-w64-mingw32-g++-posix
  program=consumer.exe
fi
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release \
  "${cross[@]}" >/dev/null
cmake --build "$work/consumer/build" >/dev/null
test -x "$work/consumer/build/$program"

# The pkg-config file describes the same library.
export PKG_CONFIG_PATH="$pkgconfig"
[ -n "$toolchain" ] && export PKG_CONFIG_LIBDIR="$pkgconfig:$windows_prefix/lib/pkgconfig"
pkg-config --exists LumoraEngine
# The libraries' prefix of the Windows build holds GLM, whose headers warn under C++20: they
# are system headers there as they are on Debian (the warnings looked for are the engine's).
system_headers=()
[ -n "$toolchain" ] && system_headers=(-isystem "$windows_prefix/include")
# shellcheck disable=SC2046
"$compiler" -std=c++20 -Wall -Wextra -Werror "${system_headers[@]}" -o "$work/consumer/consumer_pc" \
  "$work/consumer/main.cpp" $(pkg-config --cflags --libs LumoraEngine)
test -f "$work/consumer/consumer_pc" || test -f "$work/consumer/consumer_pc.exe"
# Installed headers never pull in the platform's own headers, and the engine's private
# headers (*Internal.h: they declare only symbols the library does not export) are
# not installed; the game's one include is.
! grep -rlE '#include <(SDL|imgui)' "$work/prefix/include/LumoraEngine"
test -z "$(find "$work/prefix/include/LumoraEngine" -name '*Internal.h')"
test -f "$work/prefix/include/LumoraEngine/Lumora.h"

if [ -n "$toolchain" ]; then
  # The DLL and its import library are installed; the program starts with the DLL
  # beside it (it prints its usage and exits).
  test -f "$work/prefix/bin/LumoraEngine.dll"
  test -f "$work/prefix/lib/libLumoraEngine.dll.a"
  cp "$work/prefix/bin/LumoraEngine.dll" "$work/consumer/build/"
  usage="$(wine "$work/consumer/build/consumer.exe" --help 2>&1)"
  grep -q -- "--frames N" <<<"$usage" || { echo "consumer.exe did not start: $usage" >&2; exit 1; }
fi
echo "installed engine builds an outside game"
