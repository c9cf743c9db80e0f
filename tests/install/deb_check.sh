#!/usr/bin/env bash
# Checks the game's Debian package: its control data (name, version, the libraries it
# depends on), its contents (program, engine library, data, menu entry, icons), and a
# run of the installed program. The package is unpacked into a throw-away root; the
# program starts from there under a virtual display with the player's folders pointed
# at a scratch home, finds its data from its installed place, shows the splash, and
# writes its log into the player's data folder and nothing into the installed tree.
#   tests/install/deb_check.sh dist/talvenne_<version>_amd64.deb [WORK_FOLDER]
set -euo pipefail
deb="$(realpath "$1")"
work="$(realpath -m "${2:-$(mktemp -d)}")"
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "deb_check: $*" >&2
  exit 1
}

# Control data.
[ "$(dpkg-deb -f "$deb" Package)" = talvenne ] || fail "the package is not named talvenne"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not an amd64 package"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2-2.0-0 libglew2.2 libfreetype6 libstb0 libstdc++6 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Contents.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/games/Talvenne /usr/games/talvenne /usr/share/applications/talvenne.desktop \
  "/usr/share/talvenne/LumoraLib/GameConfig.config" "/usr/share/talvenne/LumoraLib/EngineConfig.config" \
  "/usr/share/talvenne/LumoraLib/Splash.lumora" "/usr/share/talvenne/Assets/Levels/Book" \
  /usr/lib/x86_64-linux-gnu/libLumoraEngine.so.0; do
  grep -q -F -x -e "$path" -e "$path/" "$work/contents" || grep -q -F "$path" "$work/contents" ||
    fail "the package lacks $path"
done
for size in 16 24 32 48 64 128 256; do
  grep -q -F -x "/usr/share/icons/hicolor/${size}x${size}/apps/talvenne.png" "$work/contents" ||
    fail "the package lacks the ${size}x${size} icon"
done
if grep -q -E '/usr/(include|lib/.*/cmake|lib/.*/pkgconfig)' "$work/contents"; then
  fail "development files are in the game's package"
fi
if command -v desktop-file-validate >/dev/null; then
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/talvenne.desktop >"$work/talvenne.desktop"
  desktop-file-validate "$work/talvenne.desktop"
fi

# A run of the installed program.
root="$work/root"
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -printf '%p %s %T@\n' | sort) >"$work/before"
home="$work/home"
mkdir -p "$home"
status=0
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x720x24" "$root/usr/games/talvenne" --deterministic --frames 120 \
  --screenshot "60:$work/splash.png" >"$work/output" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status: $(cat "$work/output")"
log="$home/.local/share/talvenne/LumoraEngine.log"
[ -f "$log" ] || fail "no log in the player's data folder ($log)"
grep -q '"Memory Leaks: 0"' "$log" || fail "the run did not end cleanly: $(tail -n 20 "$log")"
if grep -q 'not found' "$log"; then fail "the installed data is incomplete: $(grep 'not found' "$log" | head -n 5)"; fi
(cd "$root" && find . -printf '%p %s %T@\n' | sort) >"$work/after"
diff "$work/before" "$work/after" >"$work/changes" || fail "the run wrote into the installed tree: $(cat "$work/changes")"
# The splash is on screen: the picture is not one flat colour.
python3 - "$work/splash.png" <<'PY' || fail "the splash screenshot is blank"
import sys, zlib, struct
data = open(sys.argv[1], "rb").read()
chunks, at = [], 8
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        chunks.append(data[at + 8:at + 8 + length])
    at += 12 + length
pixels = zlib.decompress(b"".join(chunks))
sys.exit(0 if len(set(pixels[i:i + 3] for i in range(1, len(pixels) - 3, 997))) > 8 else 1)
PY
echo "deb_check: $(basename "$deb") installs, starts and keeps out of its installed tree"
