#!/usr/bin/env bash
# Runs one test in a rig of its own: a network whose only interface is the loopback one (so the
# readers' driver and the service's fixed ports are the test's alone), a private /run/pcscd with a
# pcscd serving the project's virtual readers, a private /tmp, and a process namespace that ends
# everything the test started when it ends. Tests in rigs of their own run side by side.
#
# usage: rig-run.sh [--bare] STATE_ROOT PROGRAM [ARGUMENT...]
# --bare: the network and the private /run/pcscd only, for a test that starts a pcscd itself.
# The rig's state (pcscd's id and log, or why there is no rig) goes to a fresh folder under
# STATE_ROOT, which the test finds in ATM_CARD_RIG_DIR. Without root or sudo, or when pcscd does
# not come up, the program runs without a rig and its card-stack tests skip, saying why (under CI
# they fail).
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/scripts/lib/card_rig.sh"

# A step of the rig's set-up: one that fails fails the rig, saying which.
rig_step() {
    "$@" && return 0
    echo "rig-run.sh: the rig cannot be set up: $* failed" >&2
    return 1
}

# Inside the rig's namespaces, as their first process: ends with the test.
run_inside() {
    local state="$1" user="$2" bare="$3"
    shift 3
    : >"$state/entered"
    ip link set lo up
    rig_step card_rig_mount_point "$PCSCD_RUN_DIR" || return 1
    rig_step mount -t tmpfs -o mode=0755 tmpfs "$PCSCD_RUN_DIR" || return 1
    private_tmp "$state" "$@" || return 1
    [ -n "$bare" ] || start_rig_pcscd "$state" || return 1
    local drop=()
    [ -z "$user" ] || drop=(setpriv --reuid="${user%:*}" --regid="${user#*:}" --init-groups --)
    "${drop[@]}" "$@"
}

# A fresh /tmp. The checkout, the state folder, the program and the working folder may lie under
# the machine's /tmp (a checkout cloned there): the entry directly under /tmp that holds each is
# bound back in, the rest of the machine's /tmp is out of sight.
private_tmp() {
    local state="$1" program machine_tmp named path entry
    local -A kept=()
    program="$(command -v "$2")"
    for named in "$ROOT" "$state" "$program" "$PWD"; do
        # As named and as resolved, either may be the one under /tmp.
        for path in "$named" "$(realpath -e "$named" 2>/dev/null)"; do
            case "$path" in
                /tmp/?*)
                    entry="${path#/tmp/}"
                    kept["${entry%%/*}"]=yes
                    ;;
            esac
        done
    done
    if ! exec {machine_tmp}</tmp; then
        echo "rig-run.sh: the rig cannot be set up: the machine's /tmp does not open" >&2
        return 1
    fi
    rig_step mount -t tmpfs -o mode=1777 tmpfs /tmp || return 1
    for entry in "${!kept[@]}"; do
        if [ -d "/proc/self/fd/$machine_tmp/$entry" ]; then
            rig_step mkdir "/tmp/$entry" || return 1
        else
            rig_step touch "/tmp/$entry" || return 1
        fi
        rig_step mount --no-canonicalize --rbind "/proc/self/fd/$machine_tmp/$entry" "/tmp/$entry" ||
            return 1
    done
    exec {machine_tmp}<&-
    # The working folder again through the new /tmp.
    cd "$PWD" || return 1
}

start_rig_pcscd() {
    local state="$1"
    pcscd --foreground --info --config "$CARD_RIG_READERS" </dev/null >"$state/pcscd.log" 2>&1 &
    echo $! >"$state/pcscd.pid"
    if ! card_rig_wait_for "$state/pcscd.log" 100 "daemon ready"; then
        echo "pcscd did not start; see $state/pcscd.log" >"$state/unavailable"
        if [ "${CI:-}" = true ]; then
            cat "$state/unavailable"
            return 1
        fi
    fi
    return 0
}

if [ "${1:-}" = --inside ]; then
    shift
    run_inside "$@"
    exit
fi

bare=""
if [ "${1:-}" = --bare ]; then
    bare=yes
    shift
fi
state_root="$1"
shift
# Listing a program's tests needs no rig.
for argument in "$@"; do
    [ "$argument" = --gtest_list_tests ] && exec "$@"
done

mkdir -p "$state_root"
state="$(mktemp -d "$(realpath "$state_root")/rig.XXXXXX")"
export ATM_CARD_RIG_DIR="$state"
# The machine's network, which the rig must not be.
ATM_MACHINE_NETWORK="$(readlink /proc/self/ns/net)"
export ATM_MACHINE_NETWORK

namespaces=(unshare --net --mount --propagation private --pid --fork --kill-child --mount-proc --)
if [ "$(id -u)" -eq 0 ]; then
    "${namespaces[@]}" "$0" --inside "$state" "" "$bare" "$@"
elif sudo -n true 2>/dev/null; then
    sudo -n --preserve-env "${namespaces[@]}" "$0" --inside "$state" "$(id -u):$(id -g)" "$bare" "$@"
fi
status=$?
if ! [ -e "$state/entered" ]; then
    # No namespaces to be had: the program runs without a rig.
    if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
        echo "no namespaces of its own for the rig (unshare failed)" >"$state/unavailable"
    else
        echo "a rig of its own needs root or sudo without a password" >"$state/unavailable"
    fi
    if [ "${CI:-}" = true ]; then
        echo "no rig for the test: $(cat "$state/unavailable")"
        exit 1
    fi
    "$@"
    status=$?
fi
# A test that passed leaves nothing behind; the state of a failed one is kept for its logs.
[ "$status" -ne 0 ] || rm -rf "$state"
exit "$status"
