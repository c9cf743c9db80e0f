#!/usr/bin/env bash
# Regenerates the golden reference images of tests/golden from the current build:
# builds the program and the golden test, runs the test under a virtual display with
# LUMORA_UPDATE_GOLDEN=1 (the screenshots are copied here instead of compared), and
# lists the images. Look at every image before committing it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"

cmake -S "$root" -B "$build" -DLUMORA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target Talvenne tests_golden
mkdir -p "$build/tests/work_golden"
cd "$build/tests/work_golden"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LUMORA_UPDATE_GOLDEN=1 \
  xvfb-run -a -s "-screen 0 1280x720x24" "$build/bin/tests_golden"
ls -l "$here"/*.png
