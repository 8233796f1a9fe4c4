#!/usr/bin/env bash
# Makes a throwaway Authenticode PKI in DIR with openssl: a root CA, an
# intermediate CA and, issued by it, certificates for one signing key:
#   signer.pem    code signing, valid now (chain.pem: it and the intermediate;
#                 signer.p12: key and chain, password in p12-pass.txt)
#   expired.pem   code signing, expired in 2021 (expired-chain.pem)
#   server.pem    server authentication only (server-chain.pem)
# and other-root.pem, a CA that issued none of them.
# Usage: test-pki.sh DIR
set -euo pipefail
dir=$(cd "$1" && pwd)
cd "$dir"
mkdir -p db
: > db/index.txt
echo 1000 > db/serial
cat > ca.cnf <<CONF
[ca]
default_ca = test
[test]
database = $dir/db/index.txt
serial = $dir/db/serial
new_certs_dir = $dir/db
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[intermediate]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
[codesign]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[server]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
CONF
key() { openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
issue() { # name, key, issuer, section, subject, extra ca arguments...
  local name=$1 key=$2 issuer=$3 section=$4 subject=$5
  shift 5
  openssl req -new -key "$key.key" -subj "/CN=$subject" -out "$name.csr"
  openssl ca -batch -notext -config ca.cnf -cert "$issuer.pem" -keyfile "$issuer.key" -extensions "$section" \
    -in "$name.csr" -out "$name.pem" "$@" 2>/dev/null
}
for name in root other-root intermediate signer; do key "$name.key"; done
for name in root other-root; do
  openssl req -x509 -new -key "$name.key" -subj "/CN=Orvane test $name" -days 30 -out "$name.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
done
issue intermediate intermediate root intermediate "Orvane test intermediate" -days 30
issue signer signer intermediate codesign "Orvane test signer" -days 30
issue expired signer intermediate codesign "Orvane test signer" -startdate 20200101000000Z -enddate 20210101000000Z
issue server signer intermediate server "Orvane test signer" -days 30
cat signer.pem intermediate.pem > chain.pem
cat expired.pem intermediate.pem > expired-chain.pem
cat server.pem intermediate.pem > server-chain.pem
openssl rand -hex 12 > p12-pass.txt
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile intermediate.pem \
  -passout "file:p12-pass.txt" -out signer.p12
