#!/usr/bin/env bash
# The one root process of a scripts/run, started once at its start (through sudo for a user, who
# types the password at most once). It does these steps and no others:
# 1. installs the packages named and sets the vpcd entry aside (machine-setup.sh);
# 2. once the run writes the line "card" to its standard input, starts the demo card's rig: a
#    pcscd with the project's readers and the card simulator (run as the user), in a mount,
#    network and process namespace of their own. The rig's folder, /run/atm-companion.XXXXXX
#    (root's, which the user's uid alone may pass), holds pcscd's socket (pcscd/pcscd.comm), the
#    logs and the card's control pipe card.ctl;
# 3. at the end of its standard input, or when the run's process is gone however it ended, stops
#    the rig and removes its folder. Ending the rig's first process ends every process in it.
# Each step reports one line on the standard output: "ready" or "failed: REASON", then
# "card FOLDER NETWORK" (NETWORK: /proc/PID/ns/net of the rig) or "no card: REASON".
# usage: keeper.sh RUN_PID UID GID CARDSIM PROFILE [PACKAGE...]
set -uo pipefail
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/lib/processes.sh"
source "$ROOT/scripts/lib/card_rig.sh"

# The run's end is what ends the keeper: the signals that the terminal or sudo pass on are the
# run's to handle. Its children get the default dispositions back.
trap '' INT TERM HUP QUIT PIPE
AS_STARTED=(env --default-signal=INT,TERM,HUP,QUIT,PIPE)

report() { echo "$*" 2>/dev/null || true; }

# Waits until the run's process $1 (started at $2) is gone or the standard input ends.
wait_for_run_end() {
    local run="$1" started="$2" line status
    while [ "$(process_start_time "$run")" = "$started" ]; do
        read -r -t 1 line
        status=$?
        # A time-out leaves the status above 128; the input's end leaves 1.
        [ "$status" -eq 0 ] || [ "$status" -gt 128 ] || return 0
    done
}

# Waits up to $1 seconds for this shell's children given after it to end. Their ids are the
# rig's, which the machine's /proc does not know: the shell's own wait reads them.
wait_for_children() {
    local seconds="$1" timer ended pid
    local -a left
    shift
    sleep "$seconds" </dev/null >/dev/null 2>&1 &
    timer=$!
    while [ "$#" -gt 0 ]; do
        ended=""
        wait -n -p ended "$@" "$timer"
        [ -n "$ended" ] && [ "$ended" != "$timer" ] || break
        left=()
        for pid in "$@"; do
            [ "$pid" = "$ended" ] || left+=("$pid")
        done
        set -- "${left[@]}"
    done
    kill "$timer" 2>/dev/null
}

# In the rig's namespaces, as their first process.
inside() {
    local folder="$1" run="$2" started="$3" uid="$4" gid="$5" cardsim="$6" profile="$7"
    ip link set lo up || { report "no card: the rig's network has no loopback"; return 1; }
    # The socket's folder is the machine's /run/pcscd here alone.
    card_rig_mount_point "$PCSCD_RUN_DIR" && mount --bind "$folder/pcscd" "$PCSCD_RUN_DIR" ||
        { report "no card: no /run/pcscd of the rig's own"; return 1; }
    "${AS_STARTED[@]}" setsid pcscd --foreground --info --config "$CARD_RIG_READERS" </dev/null \
        >"$folder/pcscd.log" 2>&1 &
    local pcscd=$!
    if ! card_rig_wait_for "$folder/pcscd.log" 100 "daemon ready"; then
        report "no card: pcscd did not start; see $folder/pcscd.log"
        return 1
    fi
    "${AS_STARTED[@]}" setsid setpriv --reuid="$uid" --regid="$gid" --init-groups -- \
        "$cardsim" --port "$CARD_RIG_PORT" --profile "$profile" <>"$folder/card.ctl" \
        >"$folder/cardsim.log" 2>&1 &
    local card=$!
    if ! card_rig_wait_for "$folder/cardsim.log" 100 "inserted" ||
        ! card_rig_wait_for_card "$folder/pcscd.log" 100; then
        report "no card: the card simulator did not start; see $folder/cardsim.log"
        return 1
    fi
    # /proc is the machine's: read by the shell itself, it names this process by its id there.
    local machine_pid
    read -r machine_pid _ </proc/self/stat
    report "card $folder /proc/$machine_pid/ns/net"
    wait_for_run_end "$run" "$started"
    kill -TERM "$card" "$pcscd" 2>/dev/null
    wait_for_children 5 "$card" "$pcscd"
}

# The rig's folder and the rig in it until the run ends. All in it is root's, and the user's uid
# alone may pass the folder, read the logs and write the control pipe (entries of their ACLs),
# never a group: a primary group may be shared. pcscd's socket is open to all; its folder is
# what keeps others out.
run_rig() {
    local run="$1" started="$2" uid="$3" gid="$4" folder
    shift 4
    if ! folder="$(mktemp -d /run/atm-companion.XXXXXX)"; then
        report "no card: no folder for the rig in /run"
        return 1
    fi
    if ! { chmod 0700 "$folder" && mkdir -m 0755 "$folder/pcscd" &&
        mkfifo -m 0600 "$folder/card.ctl" && install -m 0600 /dev/null "$folder/pcscd.log" &&
        install -m 0600 /dev/null "$folder/cardsim.log" && setfacl -m "u:$uid:rx" "$folder" &&
        setfacl -m "u:$uid:w" "$folder/card.ctl" &&
        setfacl -m "u:$uid:r" "$folder/pcscd.log" "$folder/cardsim.log"; }; then
        report "no card: the rig's folder $folder could not be made"
        rm -rf "$folder"
        return 1
    fi
    unshare --mount --propagation slave --net --pid --fork --kill-child -- \
        "$0" --inside "$folder" "$run" "$started" "$uid" "$gid" "$@"
    rm -rf "$folder"
}

if [ "${1:-}" = --inside ]; then
    shift
    inside "$@"
    exit
fi

run="$1" uid="$2" gid="$3" cardsim="$4" profile="$5"
shift 5
started="$(process_start_time "$run")" || exit 1
# In a session of its own: Ctrl-C, and what sudo passes on of it to the keeper's process group,
# never reach the install, which goes on to its end.
if ! setsid -w "$ROOT/scripts/lib/machine-setup.sh" "$@" >&2; then
    report "failed: the packages or the vpcd entry; see above"
    wait_for_run_end "$run" "$started"
    exit 1
fi
report ready
# The run writes one line, "card". It is read a byte at a time, since a time-out can fall between
# its bytes; a line that grows past that word or holds another byte (NUL among them, which a read
# of a line drops) is refused.
line=""
while [ "$(process_start_time "$run")" = "$started" ]; do
    byte=""
    IFS= read -r -d '' -n 1 -t 1 byte
    status=$?
    [ "$status" -le 128 ] || continue
    [ "$status" -eq 0 ] || exit 0
    if [ "$byte" = $'\n' ] && [ "$line" = card ]; then
        run_rig "$run" "$started" "$uid" "$gid" "$cardsim" "$profile"
        exit
    fi
    # A NUL byte ends the read as its delimiter, and leaves the byte empty.
    line+="$byte"
    [ -z "$byte" ] || [[ card != "$line"* ]] || continue
    report "no card: the run asked for something other than the card"
    wait_for_run_end "$run" "$started"
    exit 1
done
