#!/usr/bin/env bash
# The certificate script the service ships (AddCA/addcerts.sh), run as the service runs it: no
# arguments, from the program folder, in a home of the test's own with the browsers' NSS
# databases. Usage: AddCertsScriptTest.sh SCRIPT
set -euo pipefail

script="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
nickname="atm-companion local authority"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

make_ca() {  # $1: file, $2: common name
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/ca.key" -out "$1" -days 2 \
        -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE 2>/dev/null
}
fingerprint() { openssl x509 -noout -fingerprint -sha256 -in "$1" | cut -d= -f2; }
# The certificates of that nickname in a database, as PEM.
listed() { certutil -L -d "sql:$1" -n "$nickname" -a 2>/dev/null || true; }
trust() { certutil -L -d "sql:$1" | grep -F "$nickname" | awk '{print $NF}'; }
run() { (cd "$work" && timeout 30 "$program/AddCA/addcerts.sh" </dev/null); }

program="$work/program"
mkdir -p "$program/AddCA"
cp "$script" "$program/AddCA/addcerts.sh"
make_ca "$program/cacert.pem" "First authority"

export HOME="$work/home"
shared="$HOME/.pki/nssdb"
profile="$HOME/.mozilla/firefox/abcd1234.default-release"
bare="$HOME/.mozilla/firefox/efgh5678.new"
guarded="$HOME/snap/firefox/common/.mozilla/firefox/ijkl9012.default"
mkdir -p "$shared" "$profile" "$bare" "$guarded"
certutil -N --empty-password -d "sql:$shared"
certutil -N --empty-password -d "sql:$profile"
echo "a password" > "$work/password"
certutil -N -f "$work/password" -d "sql:$guarded"

run || fail "the script failed"
for db in "$shared" "$profile"; do
    [ "$(trust "$db")" = "C,," ] || fail "not trusted as an authority in $db: '$(trust "$db")'"
done
[ ! -e "$bare/cert9.db" ] || fail "a profile without a database got one"
[ "$(trust "$guarded")" != "C,," ] || fail "a database with a password was changed without it"

# Again, then with a new authority beside the service: one certificate, the current one.
run || fail "the second run failed"
[ "$(listed "$shared" | grep -c BEGIN)" = 1 ] || fail "the authority is there more than once"
make_ca "$program/cacert.pem" "Second authority"
run || fail "the run with a new authority failed"
listed "$profile" > "$work/listed.pem"
[ "$(grep -c BEGIN "$work/listed.pem")" = 1 ] || fail "the old authority stayed"
[ "$(fingerprint "$work/listed.pem")" = "$(fingerprint "$program/cacert.pem")" ] ||
    fail "the new authority is not the one in the database"

# Nothing to do, and never a failure: no certutil, no authority file.
export HOME="$work/other"
mkdir -p "$HOME/.pki/nssdb"
certutil -N --empty-password -d "sql:$HOME/.pki/nssdb"
(cd "$work" && PATH=/nonexistent /bin/sh "$program/AddCA/addcerts.sh" </dev/null) ||
    fail "without certutil it failed"
[ -z "$(listed "$HOME/.pki/nssdb")" ] || fail "without certutil something was added"
rm "$program/cacert.pem"
run || fail "without an authority file it failed"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "addcerts.sh: 1 passed, 0 failed"
