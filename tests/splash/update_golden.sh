#!/usr/bin/env bash
# Regenerates the splash screen's reference images of tests/splash from the current
# build: builds the program and the splash test, runs the test under a virtual display
# with LUMORA_UPDATE_GOLDEN=1 (the screenshots are copied here instead of compared),
# and lists the images. Look at every image before committing it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"

cmake -S "$root" -B "$build" -DLUMORA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target Talvenne tests_splash
mkdir -p "$build/tests/work_splash"
cd "$build/tests/work_splash"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LUMORA_UPDATE_GOLDEN=1 \
  xvfb-run -a -s "-screen 0 1280x720x24" "$build/bin/tests_splash"
ls -l "$here"/*.png
