#!/usr/bin/env bash
# Under wine, a Windows user whose name is not ASCII ("jörg": a wine prefix made with
# USER=jörg LOGNAME=jörg wineboot --init) keeps the settings chosen in the game: the
# program, with no APPDATA of the test's, writes them to the folder the system names,
# C:\users\jörg\AppData\Roaming\talvenne\Settings.config, with CR LF line ends, and no
# folder with the name encoded twice appears; the input script "läuf.input" is replayed
# and the screenshot "relö.png" written under their names.
#   wine_user_settings.sh WORK_FOLDER PROGRAM DATA_FOLDER
# PROGRAM is the Windows program (LUMORA_GAME_PROGRAM, the zip's, when set); DATA_FOLDER
# holds Assets/ and LumoraLib/ (the build's). The prefix is made once in WORK_FOLDER.
set -euo pipefail
work="$1" program="${LUMORA_GAME_PROGRAM:-$2}" data_source="$3"
fail() {
  echo "wine_user_settings: $*" >&2
  exit 1
}
user="jörg"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset APPDATA LOCALAPPDATA
# This prefix's wineserver ends with the test.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if [ ! -f "$WINEPREFIX/.ready" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  USER="$user" LOGNAME="$user" wineboot --init >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  [ -d "$WINEPREFIX/drive_c/users/$user" ] || fail "wineboot made no profile for $user: $(ls "$WINEPREFIX/drive_c/users")"
  touch "$WINEPREFIX/.ready"
fi
profile="$WINEPREFIX/drive_c/users/$user"
rm -rf "$profile/AppData/Roaming/talvenne" "$profile/AppData/Local/talvenne" "$work/run"
mkdir -p "$work/run/data"
cp -r "$data_source/LumoraLib" "$work/run/data/"
rm -f "$work/run/data/LumoraLib/LumoraEngine.log"
ln -s "$(realpath "$data_source/Assets")" "$work/run/data/Assets"
# Down, Down, Enter: Settings; Enter on minus: the volume goes from 1 to 0.8 and is kept.
{
  echo "1 mouse 4 4"
  for press in 20:40 30:40 40:13 130:13; do
    echo "${press%%:*} key ${press#*:} down"
    echo "$((${press%%:*} + 1)) key ${press#*:} up"
  done
} >"$work/run/läuf.input"
status=0
USER="$user" LOGNAME="$user" wine "$program" --data "Z:$work/run/data" --deterministic \
  --level "Assets/Levels/Main Menu.lumora" --input "Z:$work/run/läuf.input" --screenshot "60:Z:$work/run/relö.png" \
  --frames 200 >"$work/run/output" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status: $(cat "$work/run/output")"

log="$work/run/data/LumoraLib/LumoraEngine.log"
if grep -q 'Settings:' "$log"; then fail "$(grep 'Settings:' "$log" | head -n 3)"; fi
[ -f "$work/run/relö.png" ] || fail "no screenshot relö.png: $(ls "$work/run")"
settings="$profile/AppData/Roaming/talvenne/Settings.config"
[ -f "$settings" ] || fail "no settings in $settings: $(find "$WINEPREFIX/drive_c/users" -name Settings.config)"
grep -q '<MasterVolume type="float">0.800000</MasterVolume>' "$settings" ||
  fail "the settings do not hold the volume chosen: $(cat "$settings")"
[ "$(grep -c $'\r$' "$settings")" -eq "$(wc -l <"$settings")" ] || fail "the settings' line ends are not CR LF"
doubled="$(find "$WINEPREFIX/drive_c/users" -maxdepth 1 -name '*Ã*')"
[ -z "$doubled" ] || fail "a folder named with the user's name encoded twice: $doubled"
echo "wine_user_settings: $user's settings are kept in $settings"
