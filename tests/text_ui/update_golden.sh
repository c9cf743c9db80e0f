#!/usr/bin/env bash
# Regenerates the golden reference images of the text, particle and button tests
# (tests/golden/text_*.png, particles_*.png, button_*.png) from the current build:
# builds the program and the test program, runs the golden tests under a virtual
# display with LUMORA_UPDATE_GOLDEN=1 (the screenshots are copied into tests/golden
# instead of compared), and lists the images. Look at every image before committing it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"

cmake -S "$root" -B "$build" -DLUMORA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target Talvenne tests_text_ui
mkdir -p "$build/tests/work_text_ui"
cd "$build/tests/work_text_ui"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LUMORA_UPDATE_GOLDEN=1 \
  xvfb-run -a -s "-screen 0 1280x720x24" "$build/bin/tests_text_ui" --gtest_filter='GoldenUi.*'
ls -l "$root"/tests/golden/text_*.png "$root"/tests/golden/particles_*.png "$root"/tests/golden/button_*.png
