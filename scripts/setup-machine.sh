#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to cross-build the
# program and run it under Wine. Safe to run again: it skips what is there.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 wine32:i386 xvfb xauth x11-utils twm xfonts-base fonts-wqy-microhei fonts-wqy-zenhei
  libz-mingw-w64-dev libstb-dev googletest
  cmake ninja-build make perl python3 python3-pil dpkg-dev
  nginx-light openssl xdotool imagemagick aria2 hyperfine curl icoutils zip gnuplot-nox
  osslsigncode clang-format
  clang libclang-rt-14-dev libjsoncpp-dev libssl-dev zlib1g-dev
)
# The emulator that runs the 32-bit program on machines that execute no
# 32-bit x86 code. Under Debian 12's own qemu 7.2 a new Wine thread died
# ("uncaught target signal 11") in 3 of 5 runs of four download workers; the
# backported 10.0 holds.
qemu_suite=bookworm-backports
qemu_major=10

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

backports_list=/etc/apt/sources.list.d/debian-backports.sources
if ! grep -rqs "^Suites:.*\b$qemu_suite\b" /etc/apt/sources.list.d/ && ! grep -qs "^deb .* $qemu_suite " /etc/apt/sources.list; then
  cat > "$backports_list" <<SRC
Types: deb
URIs: http://deb.debian.org/debian
Suites: $qemu_suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

src_list=/etc/apt/sources.list.d/debian-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  cat > "$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
qemu_version=$(dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null || true)
qemu_missing=0
[[ "$qemu_version" == "install ok installed 1:$qemu_major."* ]] || qemu_missing=1
if [ ${#missing[@]} -gt 0 ] || [ "$qemu_missing" = 1 ] || [ ! -d /var/lib/apt/lists ] ||
   [ -z "$(ls /var/lib/apt/lists/*Sources* 2>/dev/null)" ]; then
  need_update=1
fi
# Runs apt-get with its output in a log; a failure shows the log's end.
# Another installation (unattended upgrades, a second build) may hold one of
# apt's locks: the command is then tried again until it gets them, for up to
# 10 minutes. apt's own DPkg::Lock::Timeout waits for the dpkg frontend lock
# only, not for the lists lock of "apt-get update" nor the archives lock, and
# apt's locks are fcntl locks, which flock(1) does not see.
apt_get() { # what, apt-get arguments...
  local what=$1 log=/tmp/orvane-setup-apt.log lock_wait=600 said=0 held
  shift
  local deadline=$((SECONDS + lock_wait))
  until DEBIAN_FRONTEND=noninteractive apt-get "$@" >"$log" 2>&1; do
    held=$(grep -m 1 'Could not get lock' "$log" || true)
    if [ -z "$held" ]; then
      echo "setup-machine: $what failed; last lines of $log:" >&2
      tail -n 20 "$log" >&2
      exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "setup-machine: $what failed: apt's lock is still held after $((lock_wait / 60)) minutes (${held#E: })" >&2
      exit 1
    fi
    if [ "$said" = 0 ]; then
      echo "setup-machine: apt's lock is held by another process; waiting up to $((lock_wait / 60)) minutes (${held#E: })" >&2
      said=1
    fi
    sleep 2
  done
}
if [ "$need_update" = 1 ]; then
  apt_get "apt-get update" update -qq
fi
install() { # packages...
  apt_get "installing $*" install -y -qq --no-install-recommends "$@"
}
if [ ${#missing[@]} -gt 0 ]; then
  install "${missing[@]}"
fi
if [ "$qemu_missing" = 1 ]; then
  install -t "$qemu_suite" qemu-user
fi
# nginx is started by the project's own scripts, never as a system service.
if command -v systemctl >/dev/null 2>&1; then systemctl disable --now nginx >/dev/null 2>&1 || true; fi
