#!/usr/bin/env bash
# A player starts the game from a folder that holds only the program and the engine's
# library (a double-click: no console, no --frames): a message box captioned "Error" tells
# why it cannot start; once it is dismissed with Enter the program ends with status 1, and
# the console and the log (in the player's data folder) say the same, naming the folders
# searched.
#   startup_failure_box.sh WORK_FOLDER PROGRAM LIBRARY [RUNNER]
# PROGRAM and LIBRARY are copied into a folder of their own; RUNNER (wine, for the
# Windows build) starts the program. Needs an X display (xvfb-run) and xdotool.
set -euo pipefail
work="$1" program="$2" library="$3" runner="${4:-}"
fail() {
  echo "startup_failure_box: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work/Game" "$work/home"
cp -L "$program" "$library" "$work/Game/"
# The library under its link name too (the program asks for libLumoraEngine.so.0).
case "$library" in *.so.*) cp -L "$library" "$work/Game/$(basename "$library" | sed 's/\(\.so\.[0-9]*\).*/\1/')" ;; esac
started="$work/Game/$(basename "$program")"

# The player's folders: a scratch home, its data folder for the log.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
unset XDG_CONFIG_HOME
log="$work/home/data/talvenne/LumoraEngine.log"
if [ -n "$runner" ]; then
  # Wine gives its programs the prefix's own %LOCALAPPDATA%, whatever the environment says.
  local_data="$("$runner" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
  log="$(winepath -u "$local_data" 2>/dev/null)/talvenne/LumoraEngine.log"
  rm -f "$log"
fi
${runner:+"$runner"} "$started" >"$work/output" 2>&1 &
pid=$!
# The box is found by its caption and dismissed with Enter. A window may go before the key
# reaches it (wine makes its dialog in steps): it is looked for again until the program ends.
seen=""
deadline=$((SECONDS + 40))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$pid" 2>/dev/null || break
  window="$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Error\":" { print $1; exit }')"
  if [ -n "$window" ]; then
    seen=1
    sleep 0.5
    xdotool key --window "$window" Return 2>/dev/null || true
    for _ in $(seq 1 20); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  else
    sleep 0.2
  fi
done
if [ -z "$seen" ]; then
  kill "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  fail "no message box captioned Error appeared (the program ended with $status: $(cat "$work/output"))"
fi
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  fail "the program did not end once its message box was dismissed"
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "the program ended with $status, not 1: $(cat "$work/output")"

output="$(cat "$work/output")"
grep -q 'cannot start' <<<"$output" || fail "the console does not say the game cannot start: $output"
grep -q -F "Game" <<<"$output" || fail "the console does not name the folder searched: $output"
log="$(cat "$log" 2>/dev/null)" || fail "no log in the player's data folder ($log)"
grep -q 'cannot start: Serialisation File Not Found: LumoraLib/GameConfig.config' <<<"$log" ||
  fail "the log does not record the failure: $log"
grep -q -F "Game" <<<"$log" || fail "the log does not name the folder searched: $log"
echo "startup_failure_box: the message box told why the game cannot start"
