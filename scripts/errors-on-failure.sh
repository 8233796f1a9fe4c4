# Sourced: errors_on_failure COMMAND [ARG...] runs a command whose error
# output is chatter when it works (openssl's progress dots): that output is
# held back and shown only when the command fails. Its status is returned,
# its standard output passes through.
errors_on_failure() {
  local errors status=0
  { errors=$("$@" 2>&1 >&3 3>&-) || status=$?; } 3>&1
  if [ "$status" -ne 0 ] && [ -n "$errors" ]; then printf '%s\n' "$errors" >&2; fi
  return "$status"
}
