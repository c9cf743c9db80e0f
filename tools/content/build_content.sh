#!/usr/bin/env bash
# Rebuilds the game's content: images and their manifest (tools/art), sounds
# (tools/sound), then the levels and sprite descriptions through the engine
# (talvenne_content). Run from anywhere; needs the Debian packages of
# tools/deps.sh plus python3-pil and sox for the art and sound steps.
#   tools/content/build_content.sh            everything
#   tools/content/build_content.sh levels     only the levels and descriptions
set -euo pipefail
cd "$(dirname "$0")/../.."
what="${1:-all}"
if [ "$what" = "all" ]; then
  /usr/bin/python3 tools/art/make_game_art.py
  bash tools/sound/make_game_sounds.sh
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target talvenne_content
build/bin/talvenne_content data tools/art/sprites.manifest
echo "Content written under data/Assets."
