#!/usr/bin/env bash
# Installs the engine into a scratch prefix and builds the example game against it as
# an outside project would: once through find_package(LumoraEngine), once through
# pkg-config.
set -euo pipefail
build_dir="$1"
source_dir="$2"
work="$(pwd)/install_check"
rm -rf "$work"
mkdir -p "$work/consumer"
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

cp "$source_dir/examples/hello/main.cpp" "$work/consumer/"
cat > "$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Consumer CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(LumoraEngine CONFIG REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE LumoraEngine::LumoraEngine)
CMAKE
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer/build" >/dev/null
test -x "$work/consumer/build/consumer"

# The pkg-config file describes the same library.
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --exists LumoraEngine
# shellcheck disable=SC2046
c++ -std=c++20 -o "$work/consumer/consumer_pc" "$work/consumer/main.cpp" \
  $(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs LumoraEngine)
test -x "$work/consumer/consumer_pc"
# Installed headers never pull in the platform's own headers, and the engine's private
# headers (*Internal.h: they declare only symbols the library does not export) are
# not installed; the game's one include is.
! grep -rlE '#include <(SDL|imgui)' "$work/prefix/include/LumoraEngine"
test -z "$(find "$work/prefix/include/LumoraEngine" -name '*Internal.h')"
test -f "$work/prefix/include/LumoraEngine/Lumora.h"
echo "installed engine builds an outside game"
