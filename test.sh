#!/usr/bin/env bash
# Builds everything and runs the whole test suite under a virtual display, in stages:
#   release   a Release build (with the benchmarks compiled) and all its tests
#   package   the three Debian packages, built in a folder of their own, checked with
#             lintian and by a run of the installed game
#   asan      an AddressSanitizer + UndefinedBehaviorSanitizer build and all its tests
#   tsan      the tests of code that runs on several threads (tasks, audio, asynchronous
#             loads, tasks started by physics callbacks, the game's page turns) in a
#             ThreadSanitizer build
#   windows   the Windows build (MinGW-w64), its zip, and its tests under wine
#   web       the browser build (emscripten), its page, the engine's tests under node and
#             the game's page in headless Chromium (scripted runs of both books compared
#             with pictures of their own and with the desktop's)
# Exits non-zero on any failure, and when a build finds no tests to run.
#
#   ./test.sh [-j N] [STAGE...]
#
# With no stage named, every stage runs, in the order above; naming stages reruns only
# those (`./test.sh asan`, `./test.sh release windows`). -j N builds with N jobs and runs
# N tests at once (default: the number of processors); the build scripts and CTest of
# every stage take it from LUMORA_JOBS and CTEST_PARALLEL_LEVEL.
set -euo pipefail
cd "$(dirname "$0")"

# The stages, in order: name, title, the command that runs it (a function below or a
# script) and the Debian packages it needs (LUMORA_<that>_PACKAGES of tools/deps.sh). A
# new stage is one more line.
source tools/deps.sh
stages=(
  "release|Release build|release_stage|TEST"
  "package|Debian package|package_stage|PACKAGE"
  "asan|Sanitizer build (ASan + UBSan)|asan_stage|TEST"
  "tsan|ThreadSanitizer build (threaded tests)|tsan_stage|TEST"
  "windows|Windows build (MinGW-w64, run under wine)|tools/windows/build.sh --package --test|WINDOWS"
  "web|Web build (emscripten, headless Chromium)|tools/web/build.sh --package --test|WEB"
)

usage() {
  sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'
}

jobs="$(nproc)"
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || { usage >&2; exit 2; }; jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "test.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) chosen+=("$1"); shift ;;
  esac
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: -j needs a number of jobs of 1 or more, not \"$jobs\"" >&2
  exit 2
fi
names=()
for entry in "${stages[@]}"; do names+=("${entry%%|*}"); done
for name in "${chosen[@]}"; do
  if [[ " ${names[*]} " != *" $name "* ]]; then
    echo "test.sh: unknown stage \"$name\" (stages: ${names[*]})" >&2
    exit 2
  fi
done
[ ${#chosen[@]} -gt 0 ] || chosen=("${names[@]}")

is_chosen() { [[ " ${chosen[*]} " == *" $1 "* ]]; }

# What every chosen stage needs, installed at once (one apt-get run).
wanted=""
for entry in "${stages[@]}"; do
  IFS='|' read -r name title command packages <<<"$entry"
  list="LUMORA_${packages}_PACKAGES"
  is_chosen "$name" && wanted+=" ${!list}"
done
lumora_install_packages "$(echo $wanted | tr ' ' '\n' | sort -u | tr '\n' ' ')"

export LUMORA_JOBS="$jobs" CTEST_PARALLEL_LEVEL="$jobs"
export SDL_AUDIODRIVER=dummy

run_suite() {
  local dir="$1"
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

release_stage() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON >/dev/null
  cmake --build build -j"$jobs"
  run_suite build
}

package_stage() {
  tools/package-deb.sh -j "$jobs"
  tests/install/deb_check.sh dist build-deb/deb_check
}

# The sanitizer builds are optimised lightly and keep line tables only: enough for the
# checkers' reports, at half the compile time of -O2 -g.
sanitizer_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

asan_stage() {
  cmake -S . -B build-asan "${sanitizer_options[@]}" -DLUMORA_BUILD_TESTS=ON -DLUMORA_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    run_suite build-asan
}

tsan_stage() {
  # Only the threaded tests are registered in this build (tests/CMakeLists.txt).
  cmake -S . -B build-tsan "${sanitizer_options[@]}" -DLUMORA_BUILD_TESTS=ON -DLUMORA_TSAN=ON >/dev/null
  cmake --build build-tsan -j"$jobs"
  run_suite build-tsan
}

# Each stage prints its name, and how long it took; a failure names the stage to rerun.
current=""
trap 'status=$?; if [ $status -ne 0 ] && [ -n "$current" ]; then
  echo "test.sh: stage \"$current\" failed (status $status); rerun it alone with ./test.sh $current" >&2; fi' EXIT
# The times of the stages run so far are repeated at the start of each, so that the end
# of a log that was cut short still tells where the time went.
times=""
for entry in "${stages[@]}"; do
  IFS='|' read -r name title command packages <<<"$entry"
  is_chosen "$name" || continue
  echo "== $title ($name) at $SECONDS s${times:+ (so far:$times)}"
  started=$SECONDS current="$name"
  $command
  current=""
  echo "   ($name: $((SECONDS - started)) s)"
  times+=" $name $((SECONDS - started)) s"
done
echo "All tests passed in $SECONDS s (stages:$times)."
