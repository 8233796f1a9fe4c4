#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb, 1280x1024, 24 bits)
# with a window manager, as the tests, the demo walk and the benchmarks
# need one:  bash scripts/test-display.sh COMMAND [ARGS...]
set -u
scripts=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c '"$0/window-manager.sh" && exec "$@"' "$scripts" "$@"
