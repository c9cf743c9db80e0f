#!/usr/bin/env bash
# Installs the game's Debian package with apt on a fresh Debian 12 (a minimal root made
# by debootstrap, which downloads about 100 MB) and starts it there as a player would:
# a new user, the game from its menu command under a virtual display. Checks that apt
# pulls in everything the game needs and that the game runs, logs into the player's
# folder and ends cleanly. Needs root; not part of test.sh (tests/install/deb_check.sh
# checks the package there without a network).
#   tests/install/deb_apt_check.sh dist/talvenne_<version>_amd64.deb [ROOT_FOLDER]
set -euo pipefail
deb="$(realpath "$1")"
root="$(realpath -m "${2:-/tmp/talvenne-apt-check}")"
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null
if [ ! -x "$root/usr/bin/apt-get" ]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
cp "$deb" "$root/tmp/talvenne.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" sh -c 'export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q /tmp/talvenne.deb >/dev/null
  apt-get install -y -q --no-install-recommends xvfb xauth >/dev/null
  id player >/dev/null 2>&1 || useradd -m player'
chroot "$root" su -l player -c 'rm -rf ~/.local/share/talvenne
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" talvenne --frames 300 >/dev/null 2>&1
  grep -q "\"Memory Leaks: 0\"" ~/.local/share/talvenne/LumoraEngine.log'
echo "deb_apt_check: apt installs $(basename "$deb") on a fresh Debian 12 and a player starts it"
