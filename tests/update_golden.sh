#!/usr/bin/env bash
# Regenerates golden reference images from the current build. For each test program
# named (default: all three), builds it and the game program, runs its golden tests under
# a virtual display with LUMORA_UPDATE_GOLDEN=1 (the screenshots are copied beside the
# tests instead of compared), and lists the images. Look at every image before
# committing it.
#   tests/update_golden.sh [golden] [splash] [text_ui]     (build folder: $LUMORA_BUILD or build/)
#   golden   tests/golden/level_*.png        a level through two cameras
#   splash   tests/splash/*.png              the splash screen
#   text_ui  tests/golden/text_*, particles_*, button_*.png
#   game     tests/game/turned_page.png            a sprite lit on a leaf that has turned over
#   playthrough  tests/e2e/playthrough/*.png   the books played by tests/game/book0*.input,
#                tests/e2e/settings_kept.png   and the Settings screen of a second run
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMORA_BUILD:-$root/build}"
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(golden splash text_ui)

cmake -S "$root" -B "$build" -DLUMORA_BUILD_TESTS=ON >/dev/null
for program in "${programs[@]}"; do
  case "$program" in
    golden) filter='*'; images=("$root"/tests/golden/level_*.png) ;;
    splash) filter='*'; images=("$root"/tests/splash/*.png) ;;
    text_ui) filter='GoldenUi.*'; images=("$root"/tests/golden/text_*.png "$root"/tests/golden/particles_*.png
                                          "$root"/tests/golden/button_*.png) ;;
    game) filter='TurnedPage*'; images=("$root"/tests/game/*.png) ;;
    playthrough) program=e2e; filter='Playthrough.*:SettingsRun.*'
                 images=("$root"/tests/e2e/playthrough/*.png "$root"/tests/e2e/settings_kept.png) ;;
    *) echo "unknown test program: $program (golden, splash, text_ui, game or playthrough)" >&2; exit 2 ;;
  esac
  cmake --build "$build" -j2 --target Talvenne "tests_$program"
  mkdir -p "$build/tests/work_$program"
  (cd "$build/tests/work_$program" &&
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LUMORA_UPDATE_GOLDEN=1 \
      xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$build/bin/tests_$program" --gtest_filter="$filter")
  ls -l "${images[@]}"
done
