#!/usr/bin/env bash
# Exits 0 when this machine executes 32-bit x86 code natively, 1 when it
# does not (a kernel with 32-bit emulation off). An emulator registered for
# i386 programs would answer for the kernel, so it is set aside while the
# probe, Wine's 32-bit loader, runs.
set -u
handler=/proc/sys/fs/binfmt_misc/qemu-i386
enabled=0
# However the probe ends, an interrupt included, a handler it turned off is
# turned on again.
restore_handler() {
  if [ "$enabled" = 1 ]; then echo 1 > "$handler"; fi
}
trap restore_handler EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -f "$handler" ] && head -n 1 "$handler" | grep -qx enabled; then
  enabled=1
  echo 0 > "$handler"
fi
/usr/lib/wine/wine --version >/dev/null 2>&1
rc=$?
[ "$rc" = 0 ] && exit 0
exit 1
