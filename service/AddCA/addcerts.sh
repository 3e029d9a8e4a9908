#!/bin/sh
# Adds the certificate authority of the service's TLS certificate, "cacert.pem" beside the
# service, to the current user's browser certificate stores that exist: the shared NSS database
# (~/.pki/nssdb, read by Chromium-based browsers) and the database of each Firefox profile. It
# needs certutil (Debian: libnss3-tools) and does nothing without it. It never fails and never
# asks: the service waits for it at start-up and goes on whatever happens here.
#
#   addcerts.sh [CA-FILE]      (default: the cacert.pem of the folder above this script's)

command -v certutil >/dev/null 2>&1 || exit 0
ca="${1:-$(dirname "$0")/../cacert.pem}"
nickname="atm-companion local authority"
[ -r "$ca" ] && [ -n "$HOME" ] || exit 0

# $1: a folder that may hold an NSS database.
add_to() {
    if [ -f "$1/cert9.db" ]; then
        db="sql:$1"
    elif [ -f "$1/cert8.db" ]; then
        db="dbm:$1"
    else
        return 0
    fi
    # An earlier authority of the service goes first, so the one beside the service is the one.
    tries=0
    while [ "$tries" -lt 8 ] &&
        certutil -D -d "$db" -n "$nickname" -f /dev/null </dev/null >/dev/null 2>&1; do
        tries=$((tries + 1))
    done
    # Trusted to issue server certificates only. A database with a password is not given the
    # trust: that would need its password, and nothing here asks for one.
    certutil -A -d "$db" -n "$nickname" -t "C,," -i "$ca" -f /dev/null </dev/null >/dev/null 2>&1
}

add_to "$HOME/.pki/nssdb"
for profile in "$HOME"/.mozilla/firefox/*/ \
    "$HOME"/snap/firefox/common/.mozilla/firefox/*/ \
    "$HOME"/.var/app/org.mozilla.firefox/.mozilla/firefox/*/; do
    [ -d "$profile" ] && add_to "${profile%/}"
done
exit 0
