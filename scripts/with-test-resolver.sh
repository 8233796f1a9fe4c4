#!/usr/bin/env bash
# Runs a command with /etc/resolv.conf replaced, for it alone, by one that
# sends every name query to ADDRESS and gives each 30 s: a test that
# listens there and answers nothing holds name resolution as long as it
# likes. The replacement lives in a mount namespace of the command's own
# (root only); when that cannot be made, the command is not run at all,
# so a test never sends its queries to the machine's resolver.
#
#   bash scripts/with-test-resolver.sh ADDRESS COMMAND [ARGUMENTS...]
set -euo pipefail
address=$1
shift
conf=$(mktemp /tmp/orvane-resolv.XXXXXX)
trap 'rm -f "$conf"' EXIT
printf 'nameserver %s\noptions timeout:30 attempts:1\n' "$address" >"$conf"
chmod 644 "$conf"
# The mount stays inside the new namespace; the bind also follows a
# resolv.conf that is a link.
unshare --mount --propagation private -- sh -c 'mount --bind "$0" /etc/resolv.conf && exec "$@"' "$conf" "$@"
