#!/usr/bin/env bash
# Builds everything and runs the whole test suite under a virtual display, first in a
# Release build (with the benchmarks compiled), whose Debian package is then made and
# checked, then in an AddressSanitizer + UndefinedBehaviorSanitizer build, then the
# tests of code that runs on several threads (tasks, audio, asynchronous loads, tasks
# started by physics callbacks) in a ThreadSanitizer build, and last the Windows build
# (MinGW-w64) with its tests under wine. Exits non-zero on any failure, and when a build
# finds no tests to run.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
lumora_install_packages "$LUMORA_TEST_PACKAGES"

jobs="$(nproc)"
export SDL_AUDIODRIVER=dummy
# Each stage prints its name, and how long it took when the next one starts.
stage_name="" stage_start=$SECONDS
stage() {
  [ -z "$stage_name" ] || echo "   ($stage_name: $((SECONDS - stage_start)) s)"
  stage_name="$1" stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}
run_suite() {
  local dir="$1"
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$dir" --output-on-failure --no-tests=error
}

stage "Release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
run_suite build

stage "Debian package"
tools/package-deb.sh build
tests/install/deb_check.sh "$(ls dist/talvenne_*_amd64.deb | head -n 1)" build/deb_check

stage "Sanitizer build (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_TESTS=ON -DLUMORA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_suite build-asan

stage "ThreadSanitizer build (threaded tests)"
# Only the threaded tests are registered in this build (tests/CMakeLists.txt).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_TESTS=ON -DLUMORA_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs"
run_suite build-tsan

stage "Windows build (MinGW-w64, run under wine)"
# The Windows programs, the package, and every test suite of the Windows build under wine,
# the game's runs (both books' playthroughs among them) made by the package's program.
tools/windows/build.sh --package --test
stage ""
echo "All tests passed in $SECONDS s."
