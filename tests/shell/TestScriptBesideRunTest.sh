#!/usr/bin/env bash
# scripts/test beside a scripts/run of the same checkout: it says so, naming the run's process, and
# ends with 1 before it installs, builds or changes anything. It runs from a copy of the scripts in
# a checkout of the test's own, whose run lock a helper holds as scripts/run does, so the real
# checkout's run state (and a scripts/test running the suite there) is left be. Every program
# scripts/test would go on to is a trap on PATH that records its call and fails, so a copy that
# went on changes nothing either; scripts/run's lock is not taken beside it either. Rows of the look
# at the lock: no lock file, a lock a finished run left, which stops nothing and stays free; and,
# with root, another user's hold on a lock file that an earlier version left open to all.
set -uo pipefail
root="$1"
source "$root/tests/support/unavailable.sh"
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
source "$checkout/scripts/lib/card_rig.sh"
log() { :; }
(take_run_lock "$state") && fail "scripts/run would take the lock beside the run"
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

# Another user's hold on a lock file that an earlier version left open to all (its folder 755, the
# file 644), the id in it naming an ended process or that user's holder: no run of the user's, and
# scripts/run takes a lock of its own there, which that user cannot open. Another user is an id
# that names none.
other_rows() {
    local other=47000 ended row pid job held modes
    while getent passwd "$other" >/dev/null || getent group "$other" >/dev/null; do
        other=$((other + 1))
    done
    true &
    ended=$!
    wait "$ended"
    mkdir -p "$work/other"
    chmod 0755 "$work" "$checkout" "$checkout/build"
    card_rig_root chown "$other:$other" "$work/other"
    for row in "an ended process" "the holder"; do
        chmod 0755 "$state"
        rm -f "$state/run.lock"
        # The other user's, in its folder: not the user's to remove.
        card_rig_root rm -f "$work/other/pid"
        (umask 0022 && echo "$ended" >"$state/run.lock")
        card_rig_root setpriv --reuid="$other" --regid="$other" --clear-groups -- bash -c \
            'exec {lock}<"$1" && flock -n "$lock" && echo "$$" >"$2" && exec sleep 300' holder \
            "$state/run.lock" "$work/other/pid" &
        job=$!
        for _ in $(seq 100); do
            pid="$(cat "$work/other/pid" 2>/dev/null)" && [ -n "$pid" ] && break
            sleep 0.1
        done
        [ -n "$pid" ] || { fail "$row: the other user holds no lock"; continue; }
        other_holder="$pid"
        [ "$row" = "an ended process" ] || echo "$pid" >"$state/run.lock"
        held="$(run_lock_holder "$state")" && fail "$row: a run is named ($held)"
        refuse_beside_run || fail "$row: scripts/test would refuse"
        (run_state_folder "$state" && take_run_lock "$state") ||
            fail "$row: scripts/run would not run"
        modes="$(stat -c '%a %u' "$state" "$state/run.lock" | tr '\n' ' ')"
        [ "$modes" = "700 $(id -u) 600 $(id -u) " ] ||
            fail "$row: the folder and the lock are (mode, owner) $modes"
        card_rig_root setpriv --reuid="$other" --regid="$other" --clear-groups -- \
            bash -c ': <"$1"' opener "$state/run.lock" 2>/dev/null &&
            fail "$row: the other user opens the new lock"
        card_rig_root kill "$other_holder"
        wait "$job" 2>/dev/null
        other_holder=""
    done
    card_rig_root rm -rf "$work/other"
}
other_holder=""
trap '[ -z "$other_holder" ] || card_rig_root kill "$other_holder"; rm -rf "$work"' EXIT
if card_rig_has_root; then
    other_rows
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
card_rig_has_root ||
    unavailable "another user's hold on the lock needs root or sudo without a password"
echo "scripts/test stops beside a scripts/run of its checkout, and only then"
