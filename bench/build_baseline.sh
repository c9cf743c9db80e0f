#!/usr/bin/env bash
# Builds the game at an older commit, for bench_startup_memory's --baseline: the
# program, its library and its data in one folder.
#   bench/build_baseline.sh [COMMIT [FOLDER]]
# COMMIT: the main before the asset loader (2c54f0f) by default; FOLDER:
# build-baseline/ of the working tree by default. The commit's files are exported to
# FOLDER/src (git archive: the repository and the working tree are not touched) and
# built in Release, through ccache when it is installed; the books' recordings of the
# commit are copied beside the program.
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:-2c54f0f}"
folder="$(realpath -m "${2:-build-baseline}")"
src="$folder/src"
rm -rf "$src"
mkdir -p "$src"
git archive "$commit" | tar -x -C "$src"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$src" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$folder/build" -j"$(nproc)" --target Talvenne LumoraData
bin="$folder/build/bin"
rm -rf "$folder/Assets" "$folder/LumoraLib"
cp -a "$bin/Talvenne" "$bin"/libLumoraEngine.so* "$bin/LumoraLib" "$bin/Assets" "$folder/"
# The books' recordings of that commit: its game replays them as they were recorded.
cp "$src"/tests/game/book0*.input "$folder/"
echo "The game at $commit is in $folder (bench_startup_memory --baseline $folder)."
