#!/usr/bin/env bash
# Installs the project's Debian packages with apt on a fresh Debian 12 (a minimal root
# made by debootstrap, which downloads about 100 MB) as Debian users would, and purges
# them again:
#   1. the development files alone: apt pulls in the library, not the game;
#   2. the game: apt pulls in everything it needs; a new user starts it from its menu
#      command under a virtual display; it runs, logs into the player's folder and ends
#      cleanly;
#   3. all three purged: nothing of them is left on the system (files, the library in
#      ldconfig's cache, dpkg's records).
# Needs root and the network; not part of test.sh (tests/install/deb_check.sh checks the
# packages there without either).
#   tests/install/deb_apt_check.sh DIST_FOLDER [ROOT_FOLDER]
# ROOT_FOLDER (default /tmp/talvenne-apt-check) is made with debootstrap when it does
# not hold a Debian root yet, and is kept for the next run.
set -euo pipefail
dist="$(realpath "$1")"
root="$(realpath -m "${2:-/tmp/talvenne-apt-check}")"
fail() {
  echo "deb_apt_check: $*" >&2
  exit 1
}
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null
if [ ! -x "$root/usr/bin/apt-get" ]; then
  [ ! -e "$root" ] || [ -z "$(ls -A "$root")" ] || fail "$root exists and is not a Debian root: refusing to use it"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
mkdir -p "$root/tmp/debs"
rm -f "$root"/tmp/debs/*.deb
for package in liblumoraengine0 liblumoraengine-dev talvenne; do
  found=("$dist/$package"_*_amd64.deb)
  [ -e "${found[0]}" ] && [ ${#found[@]} -eq 1 ] || fail "not one $package package in $dist"
  cp "${found[0]}" "$root/tmp/debs/$package.deb"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT

in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 sh -c "$1"; }
installed() { in_root "dpkg-query -W -f='\${Status}' $1 2>/dev/null" | grep -q 'install ok installed'; }

# The root as a player's system: a virtual display and a user.
in_root 'apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends xvfb xauth >/dev/null
  id player >/dev/null 2>&1 || useradd -m player'
# Every file of the system before the packages come (what the check itself and the
# display server write aside).
snapshot() {
  in_root 'find / -xdev \( -path /proc -o -path /tmp -o -path /var/cache/apt -o -path /var/lib/apt/lists \
    -o -path /var/log -o -path /home -o -path /root -o -path /run -o -path /var/lib/xkb \) -prune -o -print | sort'
}
snapshot >"$root/tmp/before"

# 1. The development files pull in the library, not the game.
in_root 'apt-get install -y -q /tmp/debs/liblumoraengine0.deb /tmp/debs/liblumoraengine-dev.deb >/dev/null'
installed liblumoraengine0 || fail "the development files did not pull in liblumoraengine0"
! installed talvenne || fail "the development files pulled in the game"
in_root 'ldconfig -p | grep -q libLumoraEngine.so.0' || fail "the library is not in ldconfig's cache"

# 2. The game, started by a player.
in_root 'apt-get install -y -q /tmp/debs/talvenne.deb >/dev/null'
chroot "$root" su -l player -c 'rm -rf ~/.local/share/talvenne
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" talvenne --frames 300 >/dev/null 2>&1
  grep -q "\"Memory Leaks: 0\"" ~/.local/share/talvenne/LumoraEngine.log' ||
  fail "the installed game did not run to its end"
in_root 'man -w talvenne >/dev/null 2>&1 || test -f /usr/share/man/man6/talvenne.6.gz' || fail "no manual page"

# 3. Purged with what they pulled in, nothing is left.
in_root 'apt-get purge -y -q --auto-remove talvenne liblumoraengine-dev liblumoraengine0 >/dev/null'
for package in talvenne liblumoraengine-dev liblumoraengine0; do
  ! installed "$package" || fail "$package is still installed"
  in_root "dpkg -s $package >/dev/null 2>&1" && fail "dpkg still has a record of $package"
done
! in_root 'ldconfig -p | grep -q libLumoraEngine' || fail "the library is still in ldconfig's cache"
snapshot >"$root/tmp/after"
diff "$root/tmp/before" "$root/tmp/after" >"$root/tmp/left" ||
  fail "the purge left files behind or removed others: $(head -n 20 "$root/tmp/left")"
echo "deb_apt_check: on a fresh Debian 12, apt installs the packages with what they need, a player starts the game, and a purge leaves nothing behind"
