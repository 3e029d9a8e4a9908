#!/usr/bin/env bash
# Makes a development certificate set for the request server in FOLDER:
#   cacert.pem  a certificate authority made for this set (its key is thrown away)
#   cert.pem    the server's certificate for 127.0.0.1 and localhost, signed by that authority
#   prikey.pem  the server's key, encrypted with the password in ATM_PRIVATE_KEY_PASSWORD
# Usage: ATM_PRIVATE_KEY_PASSWORD=... dev-certs.sh FOLDER [NAME...]
# Each NAME is a further host name of the server's certificate (a test's own loopback names).
set -euo pipefail

folder="${1:?usage: dev-certs.sh FOLDER [NAME...]}"
shift
names="IP:127.0.0.1,DNS:localhost"
for name in "$@"; do
    [[ "$name" =~ ^[a-z0-9.-]+$ ]] || { echo "dev-certs.sh: not a host name: $name" >&2; exit 2; }
    names+=",DNS:$name"
done
: "${ATM_PRIVATE_KEY_PASSWORD:?the key password is read from ATM_PRIVATE_KEY_PASSWORD}"
days=825

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 077

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" \
    -keyout "$work/ca.key" -out "$work/cacert.pem" \
    -subj "/CN=ATM companion development CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -aes-256-cbc \
    -pass env:ATM_PRIVATE_KEY_PASSWORD -out "$work/prikey.pem" 2>/dev/null
openssl req -new -sha256 -key "$work/prikey.pem" -passin env:ATM_PRIVATE_KEY_PASSWORD \
    -subj "/CN=127.0.0.1" -out "$work/server.csr"
cat >"$work/server.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$names
EXT
openssl x509 -req -sha256 -days "$days" -in "$work/server.csr" \
    -CA "$work/cacert.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -extfile "$work/server.ext" -out "$work/cert.pem" 2>/dev/null

mkdir -p "$folder"
install -m 644 "$work/cacert.pem" "$work/cert.pem" "$folder/"
install -m 600 "$work/prikey.pem" "$folder/"
