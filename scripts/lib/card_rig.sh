# The card rig: pcscd with the project's virtual readers, and the card simulator in them.
# Source it after common.sh; it uses ROOT and log.
#
# The vpcd driver listens for its card on every interface, so the rig's pcscd runs in a network
# of its own that has only a loopback interface; the card simulators join that network (the
# service reaches pcscd through its socket file, which no network holds). The state folder's file
# "netns" names that network (/proc/PID/ns/net), for `nsenter --net=`.

CARD_RIG_READERS="$ROOT/tools/cardsim/readers"
CARD_RIG_PORT=35963                       # "ATM Virtual Reader 00 00"; 00 01 is the next port
CARD_RIG_READER="ATM Virtual Reader 00 00"
PCSCD_RUN_DIR=/run/pcscd

# Runs a command as root, never asking for a password.
card_rig_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo -n "$@"
    fi
}

# Succeeds when a pcscd that this rig did not start serves the machine.
machine_pcscd_running() {
    local pid
    if [ -r "$PCSCD_RUN_DIR/pcscd.pid" ]; then
        pid="$(cat "$PCSCD_RUN_DIR/pcscd.pid" 2>/dev/null)"
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            return 0
        fi
    fi
    if command -v systemctl >/dev/null 2>&1 &&
        systemctl is-active --quiet pcscd.socket pcscd.service 2>/dev/null; then
        return 0
    fi
    return 1
}

# Waits up to $2 tenths of a second for the file $1 to hold the text $3.
card_rig_wait_for() {
    local file="$1" tenths="$2" text="$3"
    while [ "$tenths" -gt 0 ]; do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
        tenths=$((tenths - 1))
    done
    return 1
}

# Stops the process whose id the file $1 holds, when it still runs the program $2.
card_rig_stop_pid() {
    local file="$1" program="$2" pid tenths=50
    [ -r "$file" ] || return 0
    pid="$(cat "$file")"
    rm -f "$file"
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || return 0
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$program" || return 0
    card_rig_root kill -TERM "$pid" 2>/dev/null || return 0
    while [ "$tenths" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
    kill -0 "$pid" 2>/dev/null && card_rig_root kill -KILL "$pid" 2>/dev/null
    return 0
}

# Starts pcscd in the foreground with the project's readers; its id, log and the reason it could
# not start go to the state folder $1. Fails when the machine's own pcscd runs, when neither root
# nor sudo without a password is at hand, or when pcscd does not come up.
start_pcscd() {
    local state="$1"
    mkdir -p "$state"
    rm -f "$state/unavailable"
    stop_pcscd "$state"
    if machine_pcscd_running; then
        echo "the machine's own pcscd is running" >"$state/unavailable"
        return 1
    fi
    if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
        echo "starting pcscd needs root or sudo without a password" >"$state/unavailable"
        return 1
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
    rm -f "$state/netns" "$state/netns.pid"
    # In a network of its own, loopback only; the shell that raises lo becomes pcscd and writes
    # its id first.
    (exec "${sudo[@]}" unshare --net -- sh -c \
        'ip link set lo up && echo $$ >"$1" && shift && exec "$@"' sh "$state/netns.pid" \
        pcscd --foreground --info --config "$CARD_RIG_READERS" \
        </dev/null >"$state/pcscd.log" 2>&1) &
    echo $! >"$state/pcscd.pid"
    if ! card_rig_wait_for "$state/netns.pid" 50 "" || ! [ -s "$state/netns.pid" ]; then
        echo "pcscd could not start in a network of its own; see $state/pcscd.log" \
            >"$state/unavailable"
        stop_pcscd "$state"
        return 1
    fi
    echo "/proc/$(cat "$state/netns.pid")/ns/net" >"$state/netns"
    if ! card_rig_wait_for "$state/pcscd.log" 100 "daemon ready"; then
        echo "pcscd did not start; see $state/pcscd.log" >"$state/unavailable"
        stop_pcscd "$state"
        return 1
    fi
    return 0
}

stop_pcscd() {
    card_rig_stop_pid "$1/pcscd.pid" pcscd
    rm -f "$1/netns" "$1/netns.pid"
}

# The rig of the demo: the machine's pcscd and its readers when one runs; otherwise a pcscd of
# the rig's own with the virtual readers and the card simulator serving profile $3 (default
# postal) in "ATM Virtual Reader 00 00". $1 is the state folder, $2 the cardsim program. The card
# takes "remove" and "insert" lines written to $1/card.ctl.
start_card_rig() {
    local state="$1" cardsim="$2" profile="${3:-postal}"
    mkdir -p "$state"
    stop_card_rig "$state"
    if machine_pcscd_running; then
        log "using the machine's pcscd and its readers"
        return 0
    fi
    if ! start_pcscd "$state"; then
        log "card rig: $(cat "$state/unavailable")"
        return 1
    fi
    log "pcscd started with the virtual reader \"$CARD_RIG_READER\""
    rm -f "$state/card.ctl"
    mkfifo "$state/card.ctl"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
    (exec "${sudo[@]}" nsenter --net="$(cat "$state/netns")" -- \
        "$cardsim" --port "$CARD_RIG_PORT" --profile "$profile" <>"$state/card.ctl" \
        >"$state/cardsim.log" 2>&1) &
    echo $! >"$state/cardsim.pid"
    if ! card_rig_wait_for "$state/cardsim.log" 100 "inserted" ||
        ! card_rig_wait_for "$state/pcscd.log" 100 "Card inserted into $CARD_RIG_READER"; then
        log "card rig: the card simulator did not start; see $state/cardsim.log"
        stop_card_rig "$state"
        return 1
    fi
    log "the $profile demo card is in the reader"
    return 0
}

stop_card_rig() {
    local state="$1"
    card_rig_stop_pid "$state/cardsim.pid" cardsim
    rm -f "$state/card.ctl"
    stop_pcscd "$state"
}

# The vpcd package registers its virtual reader with the machine's own pcscd, listening on every
# interface. The rig serves its readers from a folder of its own, so the system-wide entry is
# set aside (kept as reader.conf.d/vpcd.disabled) to keep that reader off the network.
set_aside_system_vpcd_reader() {
    local entry=/etc/reader.conf.d/vpcd
    [ -e "$entry" ] || return 0
    card_rig_root dpkg-divert --local --rename --divert "$entry.disabled" --add "$entry" >/dev/null ||
        log "could not set aside $entry"
}

# For a test run: stops the machine's pcscd units while the tests run their own, and gives the
# command that starts them again (empty when nothing was stopped).
pause_system_pcscd() {
    command -v systemctl >/dev/null 2>&1 || return 0
    systemctl is-active --quiet pcscd.socket pcscd.service 2>/dev/null || return 0
    card_rig_root systemctl stop pcscd.socket pcscd.service >/dev/null 2>&1 || return 0
    echo "systemctl start pcscd.socket"
}
