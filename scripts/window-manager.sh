#!/usr/bin/env bash
# Starts a window manager (twm, with scripts/twmrc) on $DISPLAY and returns
# once it has taken the display, so the windows made next are managed as on
# a user's desktop; without one, Wine waits up to two seconds for a
# confirmation that never comes each time a managed window is hidden. The
# manager runs on in the background and ends with the display.
set -u
repo=$(cd "$(dirname "$0")/.." && pwd)
: "${DISPLAY:?window-manager.sh needs a DISPLAY}"
# What twm says goes to a file: it runs on after this script, so a pipe
# would be held open. Read back only when it ends at its start.
said=$(mktemp)
trap 'rm -f "$said"' EXIT
LANG=C LC_ALL=C setsid twm -f "$repo/scripts/twmrc" </dev/null >"$said" 2>&1 &
manager=$!
# It has taken the display once the root window holds its own windows:
# it creates them after it claimed the redirection of the root's children.
for _ in $(seq 300); do
  if ! kill -0 "$manager" 2>/dev/null; then
    wait "$manager"
    echo "window-manager.sh: twm ended at its start on $DISPLAY ($?): $(tail -c 500 "$said")" >&2
    exit 1
  fi
  children=$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\([0-9]\+\) child.*/\1/p')
  if [ "${children:-0}" -gt 0 ]; then exit 0; fi
  sleep 0.1
done
echo "window-manager.sh: twm did not take $DISPLAY within 30 s" >&2
exit 1
