#!/usr/bin/env bash
# scripts/test beside a scripts/run of the same checkout: it says so, naming the run's process, and
# ends with 1 before it installs, builds or changes anything. It runs from a copy of the scripts in
# a checkout of the test's own, whose run lock a helper holds as scripts/run does, so the real
# checkout's run state (and a scripts/test running the suite there) is left be. Every program
# scripts/test would go on to is a trap on PATH that records its call and fails, so a copy that
# went on changes nothing either. Rows of the look at the lock: no lock file, a lock a finished run
# left, which stops nothing and stays free.
set -uo pipefail
root="$1"
work="$(mktemp -d)"
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

checkout="$work/checkout"
state="$checkout/build/run"
mkdir -p "$state" "$work/traps"
cp -r "$root/scripts" "$checkout/"
# What scripts/test installs, changes the machine and builds with.
for program in apt-get dpkg-divert systemctl sudo git clang-format run-clang-tidy cmake ctest \
    cpack lintian; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$program" "$work/called" \
        >"$work/traps/$program"
    chmod +x "$work/traps/$program"
done

# The lock held as scripts/run holds it: on a descriptor of its own, its process id in the file.
bash -c 'exec {lock}<>"$1" && flock -n "$lock" && echo "$$" >"$1" && exec sleep 300' holder \
    "$state/run.lock" &
holder=$!
for _ in $(seq 100); do
    [ "$(cat "$state/run.lock" 2>/dev/null)" = "$holder" ] && break
    sleep 0.1
done
if [ "$(cat "$state/run.lock" 2>/dev/null)" != "$holder" ]; then
    echo "the helper holds no lock"
    exit 1
fi

output="$(PATH="$work/traps:$PATH" timeout 60 bash "$checkout/scripts/test" 2>&1)"
code=$?
output="$(sed 's/\x1b\[[0-9;]*m//g' <<<"$output")"
[ "$code" -eq 1 ] || fail "scripts/test ended with $code, not 1"
expected="==> scripts/run runs in this checkout (process $holder); stop it first,"
expected+=" then run scripts/test"
[ "$output" = "$expected" ] || fail "scripts/test said \"$output\", not \"$expected\""
[ ! -s "$work/called" ] || fail "scripts/test went on to: $(tr '\n' ';' <"$work/called")"
[ "$(ls "$checkout/build")" = run ] || fail "scripts/test made $(ls "$checkout/build")"
kill -0 "$holder" 2>/dev/null || fail "the run's stand-in ended"
flock -n "$state/run.lock" true && fail "the run's lock is no longer held"

# The look at the lock where no scripts/run runs: nothing named, and the lock left free.
source "$checkout/scripts/lib/common.sh"
source "$checkout/scripts/lib/run_lock.sh"
log() { :; }
kill "$holder"
wait "$holder" 2>/dev/null
holder=""
# row: what the state folder holds | its lock file
for row in "a lock a finished run left|$$" "no lock file|"; do
    IFS='|' read -r name content <<<"$row"
    if [ -n "$content" ]; then echo "$content" >"$state/run.lock"; else rm -f "$state/run.lock"; fi
    pid="$(run_lock_holder "$state")" && fail "$name: a run is named ($pid)"
    refuse_beside_run || fail "$name: scripts/test would refuse"
    [ -z "$content" ] || flock -n "$state/run.lock" true || fail "$name: the lock is kept"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "scripts/test stops beside a scripts/run of its checkout, and only then"
