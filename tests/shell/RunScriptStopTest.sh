#!/usr/bin/env bash
# scripts/run as a person runs it, on a machine without a display and in a home of the test's own
# (its certificate script adds the authority beside the service to that home's browser store,
# never the user's). Each row starts it, stops it with a signal and finds nothing it started left
# running and its clean-up done:
# - SIGTERM to its process group, then signals again while it cleans up; before that, a second
#   scripts/run refuses, naming the first, and leaves the first serving the demo card;
# - SIGTERM, then SIGHUP, to the script's own process alone.
set -uo pipefail
root="$1"
state="$root/build/run"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
# The service's instance lock goes to a session of the test's own.
session="$work/session"
mkdir -p "$home"
mkdir -m 0700 "$session"
store="$home/.pki/nssdb"
nickname="atm-companion local authority"
if command -v certutil >/dev/null; then
    mkdir -p "$store"
    certutil -N --empty-password -d "sql:$store" || exit 1
fi
command -v curl >/dev/null || { echo "no curl"; exit 1; }

failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

# Starts scripts/run in a session of its own, its output to $1; its id is the session's.
launch() {
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_RUNTIME_DIR="$session" \
        setsid "$root/scripts/run" >"$1" 2>&1 &
}

# Succeeds once the test's child $1 has ended, within $2 tenths of a second.
ended_within() {
    local pid="$1" tenths="$2"
    while [ "$tenths" -gt 0 ]; do
        case "$(ps -o stat= -p "$pid")" in '' | Z*) return 0 ;; esac
        sleep 0.1
        tenths=$((tenths - 1))
    done
    return 1
}

# The processes the run recorded: its pcscd, card simulator and desktop.
recorded() {
    cat "$state"/*.pid "$state"/desktop/*.pid 2>/dev/null | tr '\n' ' '
}

post() {
    curl -s --cacert "$root/build/default/service/cacert.pem" --data "$1" https://127.0.0.1:39021/
}

# The service runs the certificate script before it serves; the store lists the authority beside
# the service.
check_store() {
    if ! [ -d "$store" ]; then
        echo "no certutil: the browser store is not looked at"
        return
    fi
    for _ in $(seq 100); do
        certutil -L -d "sql:$store" -n "$nickname" >/dev/null 2>&1 && break
        sleep 0.1
    done
    local listed beside
    listed="$(certutil -L -d "sql:$store" -n "$nickname" -a 2>/dev/null |
        openssl x509 -noout -fingerprint -sha256 2>/dev/null)"
    beside="$(openssl x509 -noout -fingerprint -sha256 \
        -in "$root/build/default/service/cacert.pem" 2>/dev/null)"
    if [ -z "$listed" ] || [ "$listed" != "$beside" ]; then
        fail "the store of the home does not list the authority beside the service:"
        certutil -L -d "sql:$store"
    fi
}

# A second scripts/run while the first ($1, which recorded $2) serves: it says that the first runs
# and ends with a status other than 0, and the first keeps its processes and its demo card.
check_second_run() {
    local first="$1" started="$2" log="$work/second.log" second status before="$failures"
    launch "$log"
    second=$!
    if ! ended_within "$second" 3000; then
        fail "a second scripts/run did not end"
        kill -TERM -- "-$second"
    fi
    wait "$second"
    status=$?
    [ "$status" -ne 0 ] || fail "a second scripts/run ended with status 0"
    grep -q "already.*process $first\b" "$log" || fail "a second scripts/run did not name $first"
    [ "$(recorded)" = "$started" ] || fail "a second scripts/run changed what the first recorded"
    local requests=("ConnectReader" "ConnectCard||ATM Virtual Reader 00 00" "IssuerId")
    local replies=("ConnectReader||0" "ConnectCard||0" "IssuerId||0||70000010")
    local n reply
    for n in "${!requests[@]}"; do
        reply="$(post "${requests[n]}")"
        [ "$reply" = "${replies[n]}" ] || fail "the first answers ${requests[n]} with $reply"
    done
    if [ "$failures" -ne "$before" ]; then
        echo "the second run's output:"
        cat "$log"
    fi
}

# One row: signal $1 to the run's process group or to its script alone ($2: group or script); it
# ends with status $3.
run_row() {
    local signal="$1" target="$2" status="$3" log="$work/$1-$2.log" before="$failures"
    local runner started ended
    launch "$log"
    runner=$!
    for _ in $(seq 6000); do
        grep -q "atm-companion: serving" "$log" && break
        ended_within "$runner" 1 && break
        sleep 0.1
    done
    if ! grep -q "atm-companion: serving" "$log"; then
        fail "scripts/run did not start the service:"
        cat "$log"
        kill -TERM -- "-$runner" 2>/dev/null
        wait "$runner"
        return
    fi
    started="$(recorded)"
    [ -n "$started" ] || fail "no process of the run was recorded"

    if [ "$target" = group ]; then
        check_store
        check_second_run "$runner" "$started"
        kill -"$signal" -- "-$runner"
        # Once the service is gone the clean-up runs: signal it again, twice.
        for _ in $(seq 200); do
            pgrep -s "$runner" -x atm-companion >/dev/null || break
            sleep 0.02
        done
        kill -TERM -- "-$runner" 2>/dev/null
        sleep 0.1
        kill -INT -- "-$runner" 2>/dev/null
    else
        kill -"$signal" "$runner"
    fi
    if ! ended_within "$runner" 600; then
        fail "scripts/run still runs a minute after SIG$signal to its $target"
        kill -TERM -- "-$runner"
    fi
    wait "$runner"
    ended=$?
    [ "$ended" -eq "$status" ] || fail "after SIG$signal to its $target it ended with $ended"

    local pid
    for pid in $started; do
        if kill -0 "$pid" 2>/dev/null; then
            fail "left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
            kill -TERM "$pid" 2>/dev/null
        fi
    done
    if pgrep -s "$runner" >/dev/null; then
        fail "left running in its session: $(pgrep -s "$runner" | tr '\n' ' ')"
        pkill -TERM -s "$runner"
    fi
    local left
    left="$(ls "$state"/*.pid "$state"/desktop/*.pid "$state/card.ctl" "$state/netns" 2>/dev/null)"
    [ -z "$left" ] || fail "not cleaned up: $left"
    if [ "$failures" -ne "$before" ]; then
        echo "the run's output (SIG$signal to its $target):"
        cat "$log"
    fi
}

# signal, to whom, the status it ends with
rows=(
    "TERM group 143"
    "TERM script 143"
    "HUP script 129"
)
for row in "${rows[@]}"; do
    read -r signal target status <<<"$row"
    run_row "$signal" "$target" "$status"
done
[ "$failures" -eq 0 ]
