#!/usr/bin/env bash
# scripts/run starts the service from the build folder, which adds the authority of its
# certificate to the browser store of the home it runs in (here one of the test's own, never the
# user's). Stopped with SIGTERM to its process group, then signalled again while it cleans up, it
# still finishes the clean-up, and nothing it started is left running.
set -uo pipefail
root="$1"
state="$root/build/run"
log="$(mktemp)"
home="$(mktemp -d)"
# The service's instance lock goes to a session of the test's own.
session="$(mktemp -d)"
trap 'rm -rf "$log" "$home" "$session"' EXIT
store="$home/.pki/nssdb"
nickname="atm-companion local authority"
if command -v certutil >/dev/null; then
    mkdir -p "$store"
    certutil -N --empty-password -d "sql:$store" || exit 1
fi

# A machine without a display: the script starts its own virtual desktop.
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_RUNTIME_DIR="$session" \
    setsid "$root/scripts/run" >"$log" 2>&1 &
runner=$!
for _ in $(seq 6000); do
    grep -q "starting the service" "$log" && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q "starting the service" "$log"; then
    echo "scripts/run did not start the service:"
    cat "$log"
    exit 1
fi
sleep 2

failed=0
if [ -d "$store" ]; then
    # The service runs the script before it serves; it lists the authority beside the service.
    for _ in $(seq 100); do
        certutil -L -d "sql:$store" -n "$nickname" >/dev/null 2>&1 && break
        sleep 0.1
    done
    listed="$(certutil -L -d "sql:$store" -n "$nickname" -a 2>/dev/null |
        openssl x509 -noout -fingerprint -sha256 2>/dev/null)"
    beside="$(openssl x509 -noout -fingerprint -sha256 \
        -in "$root/build/default/service/cacert.pem" 2>/dev/null)"
    if [ -z "$listed" ] || [ "$listed" != "$beside" ]; then
        echo "the store of the home does not list the authority beside the service:"
        certutil -L -d "sql:$store"
        failed=1
    fi
else
    echo "no certutil: the browser store is not looked at"
fi
started="$(cat "$state"/*.pid "$state"/desktop/*.pid 2>/dev/null | tr '\n' ' ')"
[ -n "$started" ] || { echo "no process of the run was recorded"; exit 1; }

kill -TERM -- "-$runner"
# Once the service is gone the clean-up runs: signal it again, twice.
for _ in $(seq 200); do
    pgrep -s "$runner" -x atm-companion >/dev/null || break
    sleep 0.02
done
kill -TERM -- "-$runner" 2>/dev/null
sleep 0.1
kill -INT -- "-$runner" 2>/dev/null
wait "$runner"

for pid in $started; do
    if kill -0 "$pid" 2>/dev/null; then
        echo "left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
        kill -TERM "$pid" 2>/dev/null
        failed=1
    fi
done
if pgrep -s "$runner" >/dev/null; then
    echo "left running in its session: $(pgrep -s "$runner" | tr '\n' ' ')"
    failed=1
fi
[ "$failed" -eq 0 ] || cat "$log"
exit "$failed"
