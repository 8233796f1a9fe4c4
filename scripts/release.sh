#!/usr/bin/env bash
# Ships a version: builds the committed tree with a deployment's settings
# (scripts/release-build.sh, reproducible), signs the program file with
# Authenticode and checks that signature, signs its final bytes with the
# update key ("file_sig"), and writes the values of the service's version
# reply. Everything lands in one new folder, or nothing does.
#
# Usage: release.sh --settings FILE --update-key ED25519_PRIVATE_PEM
#                   (--sign-cert CHAIN_PEM --sign-key KEY_PEM | --sign-p12 FILE [--sign-pass-file FILE])
#                   --sign-ca CA_PEM OUTPUT_DIR
# See README.md, "Shipping a version".
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/release-settings.sh"
refuse() { echo "release: $*" >&2; exit 1; }
usage() {
  sed -n '8,10p' "$0" | cut -c3- >&2
  exit 2
}

settings="" update_key="" sign_cert="" sign_key="" sign_p12="" sign_pass="" sign_ca="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --settings|--update-key|--sign-cert|--sign-key|--sign-p12|--sign-pass-file|--sign-ca)
      [ $# -ge 2 ] || usage
      case "$1" in
        --settings) settings=$2 ;; --update-key) update_key=$2 ;; --sign-cert) sign_cert=$2 ;;
        --sign-key) sign_key=$2 ;; --sign-p12) sign_p12=$2 ;; --sign-pass-file) sign_pass=$2 ;;
        --sign-ca) sign_ca=$2 ;;
      esac
      shift 2 ;;
    -*) usage ;;
    *) [ -z "$out" ] || usage; out=$1; shift ;;
  esac
done
[ -n "$settings" ] && [ -n "$update_key" ] && [ -n "$sign_ca" ] && [ -n "$out" ] || usage
if [ -n "$sign_p12" ]; then
  [ -z "$sign_cert$sign_key" ] || refuse "give either --sign-p12 or --sign-cert with --sign-key, not both"
else
  [ -n "$sign_cert" ] && [ -n "$sign_key" ] || refuse "give --sign-cert with --sign-key, or --sign-p12"
fi

# The output folder is new and appears whole at the end.
out=${out%/}
[ ! -e "$out" ] || refuse "'$out' exists already: name a new folder"
parent=$(dirname "$out")
[ -d "$parent" ] && [ -w "$parent" ] || refuse "cannot write into '$parent'"

# What is released is a commit, as it is.
changes=$(git -C "$repo" status --porcelain --untracked-files=normal) || refuse "$repo is no git checkout"
if [ -n "$changes" ]; then
  echo "$changes" | head -n 10 >&2
  refuse "the tree has uncommitted changes (above): commit or stash them, the release is made from a commit"
fi
commit=$(git -C "$repo" rev-parse HEAD)

release_settings "$settings" || exit 1
for name in version_code installed_version_code; do
  value=rs_$name
  [[ "${!value}" =~ ^[0-9]+$ ]] || refuse "$name must be a whole number, not '${!value}'"
done
[ "$rs_version_code" -gt "$rs_installed_version_code" ] ||
  refuse "version_code $rs_version_code is not above installed_version_code $rs_installed_version_code: the program would not offer it"

readable() { # what, path
  [ -f "$2" ] && cat "$2" >/dev/null 2>&1 || refuse "$1: cannot read '$2'"
}
readable "update key" "$update_key"
readable "CA for the Authenticode check" "$sign_ca"
if [ -n "$sign_p12" ]; then
  readable "PKCS#12 file" "$sign_p12"
  [ -z "$sign_pass" ] || readable "PKCS#12 password file" "$sign_pass"
else
  readable "Authenticode certificate" "$sign_cert"
  readable "Authenticode key" "$sign_key"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-release.XXXXXX")
stage=""
trap 'rm -rf "$work" ${stage:+"$stage"}' EXIT

# The update key must be the one this build compiles in: otherwise the
# released program could check no update signed by it.
openssl pkey -in "$update_key" -pubout -outform DER -out "$work/update.der" 2>/dev/null ||
  refuse "update key: '$update_key' is no private key openssl can read"
ed25519_prefix=302a300506032b6570032100
[ "$(head -c 12 "$work/update.der" | od -An -tx1 | tr -d ' \n')" = "$ed25519_prefix" ] &&
  [ "$(stat -c %s "$work/update.der")" = 44 ] || refuse "update key: '$update_key' is no Ed25519 key"
openssl pkey -pubin -in "$rs_update_public_key" -outform DER -out "$work/compiled.der" 2>/dev/null ||
  refuse "update_public_key: '$rs_update_public_key' is no public key openssl can read"
cmp -s "$work/update.der" "$work/compiled.der" ||
  refuse "update key: its public half is not update_public_key, the key this build compiles in"
openssl pkey -in "$rs_reply_key" -noout 2>/dev/null || refuse "reply_key: '$rs_reply_key' is no private key"

# The Authenticode certificate (the first of its file) and its key.
if [ -n "$sign_p12" ]; then
  pass=(-passin "pass:")
  [ -z "$sign_pass" ] || pass=(-passin "file:$sign_pass")
  openssl pkcs12 -in "$sign_p12" "${pass[@]}" -nokeys -clcerts -out "$work/cert.pem" 2>/dev/null ||
    refuse "PKCS#12 file: cannot open '$sign_p12' (a wrong password?)"
  openssl pkcs12 -in "$sign_p12" "${pass[@]}" -nokeys -cacerts -out "$work/chain.pem" 2>/dev/null ||
    refuse "PKCS#12 file: cannot read the chain in '$sign_p12'"
  openssl pkcs12 -in "$sign_p12" "${pass[@]}" -nocerts -nodes 2>/dev/null |
    openssl pkey -pubout -outform DER -out "$work/key.der" 2>/dev/null ||
    refuse "PKCS#12 file: '$sign_p12' holds no private key"
  signer=(-pkcs12 "$sign_p12")
  [ -z "$sign_pass" ] || signer+=(-readpass "$sign_pass")
else
  openssl x509 -in "$sign_cert" -out "$work/cert.pem" 2>/dev/null ||
    refuse "Authenticode certificate: '$sign_cert' holds no PEM certificate"
  cp "$sign_cert" "$work/chain.pem"
  openssl pkey -in "$sign_key" -pubout -outform DER -out "$work/key.der" 2>/dev/null ||
    refuse "Authenticode key: '$sign_key' is no private key openssl can read"
  signer=(-certs "$sign_cert" -key "$sign_key")
fi
openssl x509 -in "$work/cert.pem" -noout -pubkey | openssl pkey -pubin -outform DER -out "$work/cert.der"
cmp -s "$work/cert.der" "$work/key.der" || refuse "the Authenticode key does not belong to its certificate"
openssl x509 -in "$work/cert.pem" -noout -checkend 0 >/dev/null ||
  refuse "the Authenticode certificate expired on $(openssl x509 -in "$work/cert.pem" -noout -enddate | cut -d= -f2)"
not_before=$(openssl x509 -in "$work/cert.pem" -noout -startdate | cut -d= -f2)
[ "$(date -d "$not_before" +%s)" -le "$(date +%s)" ] ||
  refuse "the Authenticode certificate is valid only from $not_before"
openssl x509 -in "$work/cert.pem" -noout -ext extendedKeyUsage 2>/dev/null | grep -q "Code Signing" ||
  refuse "the Authenticode certificate is not for code signing (no Code Signing in its extended key usage)"
# The chain the signature will carry must lead to the CA it is checked
# against; the signed file is checked again with osslsigncode.
untrusted=()
[ ! -s "$work/chain.pem" ] || untrusted=(-untrusted "$work/chain.pem")
openssl verify -CAfile "$sign_ca" "${untrusted[@]}" "$work/cert.pem" >"$work/chain.log" 2>&1 ||
  refuse "the Authenticode certificate does not chain to '$sign_ca': $(grep -m 1 'error' "$work/chain.log")"

stage=$(mktemp -d "$parent/.$(basename "$out").partial.XXXXXX")
mkdir "$stage/unsigned"
unsigned=$stage/unsigned/OrvaneBox.exe
echo "release: building $commit (a few minutes)" >&2
made_from=$(bash "$repo/scripts/release-build.sh" "$settings" "$unsigned" "$commit")
grep -qF "$(sed -n 2p "$rs_update_public_key")" "$unsigned" ||
  refuse "the built program does not hold update_public_key"

program=$stage/OrvaneBox.exe
stamp=()
[ -z "$rs_timestamp_url" ] || stamp=(-ts "$rs_timestamp_url")
osslsigncode sign -h sha256 "${signer[@]}" -n "Orvane box" "${stamp[@]}" -in "$unsigned" -out "$program" \
  >"$work/sign.log" 2>&1 || { tail -n 20 "$work/sign.log" >&2; refuse "osslsigncode sign failed (above)"; }
if ! osslsigncode verify -CAfile "$sign_ca" -in "$program" >"$work/verify.log" 2>&1; then
  tail -n 20 "$work/verify.log" >&2
  refuse "the Authenticode signature does not verify against '$sign_ca' (above)"
fi

file_sig=$(python3 "$repo/tools/demo/sign_update.py" --key "$update_key" "$program")
echo "$file_sig" | base64 -d > "$work/file.sig"
openssl pkeyutl -verify -pubin -inkey "$rs_update_public_key" -rawin -in "$program" -sigfile "$work/file.sig" \
  >/dev/null 2>&1 || refuse "file_sig does not verify with update_public_key"
signed_sha=$(sha256sum < "$program" | cut -d' ' -f1)
python3 - "$stage/version-reply.json" "$rs_version_code" "${rs_download_base_url%/}/OrvaneBox.exe" \
  "$(stat -c %s "$program")" "$signed_sha" "$file_sig" <<'EOF'
import json, sys
path, code, url, size, digest, signature = sys.argv[1:]
reply = {"check_code": code, "file_url": url, "size": int(size), "sha256": digest, "file_sig": signature}
with open(path, "w", encoding="ascii") as f:
    json.dump({"version": reply}, f, indent=2)
    f.write("\n")
EOF

subject() { openssl x509 -in "$work/cert.pem" -noout "$1" -nameopt RFC2253 | sed 's/^[a-z]*=//'; }
{
  echo "Orvane box $rs_version_name (version code $rs_version_code)"
  echo "made: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo "$made_from" | head -n 1
  echo "settings sha256: $(release_settings_digest)"
  echo "certificate subject: $(subject -subject)"
  echo "certificate issuer: $(subject -issuer)"
  echo "certificate valid: $not_before to $(openssl x509 -in "$work/cert.pem" -noout -enddate | cut -d= -f2)"
  echo "time stamp: ${rs_timestamp_url:-none}"
  echo "program before signing (unsigned/OrvaneBox.exe) sha256: $(sha256sum < "$unsigned" | cut -d' ' -f1)"
  echo "signed program (OrvaneBox.exe) sha256: $signed_sha"
  echo "$made_from" | tail -n +2
} > "$stage/RELEASE.txt"
(cd "$stage" && sha256sum OrvaneBox.exe version-reply.json RELEASE.txt unsigned/OrvaneBox.exe > SHA256SUMS)
chmod 755 "$stage"
mv "$stage" "$out"
stage=""
echo "release: $rs_version_name (code $rs_version_code) of $commit in $out"
