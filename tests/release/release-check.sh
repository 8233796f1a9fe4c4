#!/usr/bin/env bash
# Checks the release command (README, "Shipping a version") the way a
# deployer uses it, with a throwaway Authenticode PKI (test-pki.sh) and a
# fresh Ed25519 update key, for the running demo service:
#   - each refusal, with its message and no output folder left behind;
#   - two releases of one commit, in different folders, at different times,
#     one signing with the PEM pair and one with the PKCS#12 file: the same
#     program bytes before signing, Authenticode signatures that verify
#     against the root CA only, and the signature of one that fits the
#     other's unsigned file byte for byte (the rebuild check of the README);
#   - the released file as Windows reads it (tests/e2e/test_program_file.py);
#   - end to end (tests/e2e/test_release.py): an earlier version with the
#     same update key takes the release from the demo service and hands
#     over to it; the release with one byte changed is refused.
# The work tree is released as it is: it is committed into a throwaway
# repository first. The earlier version is built in BUILD_I686's sibling
# folder build-release-previous, kept for the next run.
# Where this machine runs no 32-bit code (or ORVANE_RELEASE_EMULATED=1), the
# end-to-end part runs the released 32-bit file under qemu-user
# (scripts/emulate-32bit.sh), its waits stretched eightfold.
#
# Usage: release-check.sh BUILD_I686 DEMO_STATE_DIR   (the demo service runs)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
state=$(cd "$2" && pwd)
base=${ORVANE_DEMO_PORT_BASE:-18000}
started=$SECONDS
say() { echo "== release check: $*"; }
fail() { say "FAILED: $*"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orvane-release-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

snapshot=$tmp/repo
mkdir "$snapshot"
git -C "$repo" ls-files -z -co --exclude-standard |
  (cd "$repo" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -x -C "$snapshot"
git -C "$snapshot" init -q
git -C "$snapshot" add -A
git -C "$snapshot" -c user.name="release check" -c user.email=release-check@localhost commit -q -m "work tree"

pki=$tmp/pki
mkdir "$pki"
bash "$repo/tests/release/test-pki.sh" "$pki"
openssl genpkey -algorithm ed25519 -out "$tmp/update.pem"
openssl pkey -in "$tmp/update.pem" -pubout -out "$tmp/update.pub.pem"
openssl genpkey -algorithm ed25519 -out "$tmp/other-update.pem"
echo "not a key" > "$tmp/garbage.pem"
pin=$(openssl x509 -in "$state/tls/cert.pem" -noout -pubkey |
  openssl pkey -pubin -outform DER | openssl dgst -sha256 -binary | base64)
settings() { # version_code installed_version_code
  cat <<EOF
# The demo deployment, with this check's update key.
primary_api_base=https://localhost:$((base + 443))
fallback_api_base=https://127.0.0.1:$((base + 444))
tls_pins=sha256//$pin
ca_bundle=$state/tls/cert.pem
reply_key=$repo/tools/demo/demo-key.pem
update_public_key=update.pub.pem
version_code=$1
version_name=1.$1
installed_version_code=$2
download_base_url=http://127.0.0.1:$((base + 81))/release/
EOF
}
settings 6 5 > "$tmp/settings.conf"
settings 5 5 > "$tmp/same-code.conf"
release() { bash "$snapshot/scripts/release.sh" "$@"; }
pem_pair=(--sign-cert "$pki/chain.pem" --sign-key "$pki/signer.key")
p12=(--sign-p12 "$pki/signer.p12" --sign-pass-file "$pki/p12-pass.txt")
good=(--settings "$tmp/settings.conf" --update-key "$tmp/update.pem" --sign-ca "$pki/root.pem")

refused() { # name, what the refusal must say, release arguments...
  local name=$1 expected=$2
  shift 2
  mkdir -p "$tmp/refused"
  if release "$@" "$tmp/refused/out" >"$tmp/refused.log" 2>&1; then
    fail "$name: released instead of refusing"
  fi
  grep -qF -- "$expected" "$tmp/refused.log" ||
    fail "$name: said '$(tail -n 1 "$tmp/refused.log")', not '$expected'"
  [ -z "$(ls -A "$tmp/refused")" ] || fail "$name: left $(ls -A "$tmp/refused") behind"
  say "refused: $name"
}
echo "changed" >> "$snapshot/README.md"
refused "a changed file" "uncommitted changes" "${good[@]}" "${pem_pair[@]}"
git -C "$snapshot" checkout -q README.md
touch "$snapshot/new-file.txt"
refused "a new file" "uncommitted changes" "${good[@]}" "${pem_pair[@]}"
rm "$snapshot/new-file.txt"
# name | what the refusal says | update key, settings (in the check's folder) | certificate, its key, CA (in pki/)
while IFS='|' read -r name expected update_key settings cert key ca; do
  refused "$name" "$expected" --settings "$tmp/$settings" --update-key "$tmp/$update_key" \
    --sign-cert "$pki/$cert" --sign-key "$pki/$key" --sign-ca "$pki/$ca"
done <<'EOF'
a missing update key|update key: cannot read|missing.pem|settings.conf|chain.pem|signer.key|root.pem
an update key that is no key|is no private key openssl can read|garbage.pem|settings.conf|chain.pem|signer.key|root.pem
another update key than the compiled one|its public half is not update_public_key|other-update.pem|settings.conf|chain.pem|signer.key|root.pem
a version code not above the installed one|is not above installed_version_code|update.pem|same-code.conf|chain.pem|signer.key|root.pem
a missing Authenticode key|Authenticode key: cannot read|update.pem|settings.conf|chain.pem|missing.key|root.pem
an Authenticode key of another certificate|does not belong to its certificate|update.pem|settings.conf|chain.pem|intermediate.key|root.pem
an expired certificate|certificate expired on|update.pem|settings.conf|expired-chain.pem|signer.key|root.pem
a certificate not for code signing|is not for code signing|update.pem|settings.conf|server-chain.pem|signer.key|root.pem
a CA that did not issue the certificate|does not chain to|update.pem|settings.conf|chain.pem|signer.key|other-root.pem
EOF
mkdir -p "$tmp/refused/out"
if release "${good[@]}" "${pem_pair[@]}" "$tmp/refused/out" >"$tmp/refused.log" 2>&1 ||
    ! grep -qF "exists already" "$tmp/refused.log" || [ "$(ls -A "$tmp/refused")" != out ]; then
  fail "an existing output folder: $(tail -n 1 "$tmp/refused.log")"
fi
say "refused: an existing output folder"

mkdir "$tmp/first" "$tmp/second-folder"
release_started=$SECONDS
TZ=UTC release "${good[@]}" "${pem_pair[@]}" "$tmp/first/release" || fail "the first release failed"
say "first release (PEM pair) made in $((SECONDS - release_started)) s"
release_started=$SECONDS
TZ=Asia/Shanghai TMPDIR=$tmp/second-folder release "${good[@]}" "${p12[@]}" "$tmp/second-folder/release" ||
  fail "the second release failed"
say "second release (PKCS#12) made in $((SECONDS - release_started)) s"

first=$tmp/first/release second=$tmp/second-folder/release
digest() { sha256sum < "$1" | cut -d' ' -f1; }
one=$(digest "$first/unsigned/OrvaneBox.exe")
two=$(digest "$second/unsigned/OrvaneBox.exe")
say "program before signing: first $one"
say "program before signing: second $two"
if [ "$one" != "$two" ]; then
  cmp -l "$first/unsigned/OrvaneBox.exe" "$second/unsigned/OrvaneBox.exe" | head -n 20
  fail "the two releases' programs differ before signing (bytes above: offset, first, second)"
fi
for folder in "$first" "$second"; do
  grep -qx "program before signing (unsigned/OrvaneBox.exe) sha256: $one" "$folder/RELEASE.txt" ||
    fail "$folder/RELEASE.txt does not name the program's digest"
  (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || fail "$folder/SHA256SUMS does not hold"
  osslsigncode verify -CAfile "$pki/root.pem" -in "$folder/OrvaneBox.exe" >"$tmp/verify.log" 2>&1 ||
    fail "osslsigncode verify: $(tail -n 3 "$tmp/verify.log")"
done
if osslsigncode verify -CAfile "$pki/other-root.pem" -in "$first/OrvaneBox.exe" >/dev/null 2>&1; then
  fail "the signature verifies against a CA that issued nothing"
fi
osslsigncode extract-signature -in "$first/OrvaneBox.exe" -out "$tmp/first.sig" >/dev/null
osslsigncode attach-signature -sigin "$tmp/first.sig" -CAfile "$pki/root.pem" \
  -in "$second/unsigned/OrvaneBox.exe" -out "$tmp/rebuilt.exe" >/dev/null
cmp -s "$tmp/rebuilt.exe" "$first/OrvaneBox.exe" ||
  fail "the first release's signature on the second's program does not give the first's file"
say "same bytes before signing, signatures verified, the first's signature fits the second's program"

# The earlier version: the same deployment, the code the users have now.
previous=$(dirname "$build")/build-release-previous
(
  . "$repo/scripts/release-settings.sh"
  release_settings "$tmp/settings.conf"
  release_cmake_settings
  ORVANE_DEMO_PORT_BASE="" ORVANE_ARCH=i686 ORVANE_BUILD_DIR=$previous ORVANE_BUILD_TARGETS=OrvaneBox \
    bash "$repo/scripts/build.sh" "${release_cmake_args[@]}" -DORVANE_VERSION_CODE=5 -DORVANE_VERSION_NAME=1.5
) >"$tmp/previous.log" 2>&1 || { tail -n 30 "$tmp/previous.log"; fail "building the earlier version failed"; }

export ORVANE_SOURCE_DIR=$repo ORVANE_BUILD_DIR=$build ORVANE_DEMO_PORT_BASE=$base
export ORVANE_PROGRAM=$first/OrvaneBox.exe ORVANE_PROGRAM_ARCH=x86 ORVANE_OBJDUMP=i686-w64-mingw32-objdump
export ORVANE_VERSION_CODE=6 ORVANE_VERSION_NAME=1.6
export ORVANE_WINDOW_STATE=$build/tests/window_state.exe
export ORVANE_PROGRAM_PREVIOUS=$previous/app/OrvaneBox.exe ORVANE_RELEASE_DIR=$first ORVANE_RELEASE_CA=$pki/root.pem
timeout 300 python3 "$repo/tests/e2e/test_program_file.py" || fail "the released program file's check"
mode="natively"
if [ "${ORVANE_RELEASE_EMULATED:-0}" = 1 ] || ! bash "$repo/scripts/runs-32bit.sh"; then
  if ! . "$repo/scripts/emulate-32bit.sh"; then
    say "end to end SKIPPED, the released program was not run: $emulation"
    say "passed without the end-to-end part in $((SECONDS - started)) s; program before signing $one"
    exit 0
  fi
  export ORVANE_E2E_WINEPREFIX=$build/wineprefix-emulated ORVANE_E2E_TIME_SCALE=${ORVANE_E2E_TIME_SCALE:-8}
  mode="under emulation ($emulation)"
fi
e2e_started=$SECONDS
timeout 1800 python3 "$repo/tests/e2e/test_release.py" || fail "end to end, $mode"
say "end to end $mode in $((SECONDS - e2e_started)) s"
say "passed in $((SECONDS - started)) s; program before signing $one"
