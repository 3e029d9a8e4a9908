# The card rig: pcscd with the project's virtual readers, and the card simulator in them.
# Source it after common.sh; it uses ROOT and log.
#
# The rig's pcscd runs in namespaces of its own, made by root: a mount namespace whose
# /run/pcscd is private, so that the machine's pcscd (a desktop starts it by its socket unit), its
# readers and its clients stay as they are; and a network whose only interface is the loopback
# one, since the vpcd driver listens for its card on every interface of its network. The card
# simulator joins that network; the service joins the mount namespace as the user
# (card_rig_enter_command), and stays in the machine's network, where it serves. The state folder's file
# "netns" names that network (/proc/PID/ns/net), for `nsenter --net=`.

CARD_RIG_READERS="$ROOT/tools/cardsim/readers"
CARD_RIG_PORT=35963                       # "ATM Virtual Reader 00 00"; 00 01 is the next port
CARD_RIG_READER="ATM Virtual Reader 00 00"
PCSCD_RUN_DIR=/run/pcscd

source "$ROOT/scripts/lib/processes.sh"

# What runs a command as root, never asking for a password; card_rig_root runs one so. sudo
# runs without the terminal (setsid): in a terminal it would give the command a terminal of its
# own (use_pty) and take the user's keys, Ctrl-C among them, away from this script.
CARD_RIG_SUDO=()
[ "$(id -u)" -eq 0 ] || CARD_RIG_SUDO=(setsid -w sudo -n)
card_rig_root() {
    "${CARD_RIG_SUDO[@]}" "$@"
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

# Succeeds when root is at hand without a password.
card_rig_has_root() {
    card_rig_root true 2>/dev/null
}

# Starts pcscd in the foreground with the project's readers, in namespaces of its own; its id,
# log and the reason it could not start go to the state folder $1. Fails when neither root nor
# sudo without a password is at hand, or when pcscd does not come up.
start_pcscd() {
    local state="$1"
    mkdir -p "$state"
    rm -f "$state/unavailable"
    stop_pcscd "$state"
    if ! card_rig_has_root; then
        echo "starting pcscd needs root or sudo without a password" >"$state/unavailable"
        return 1
    fi
    rm -f "$state/pcscd.started"
    # Mounts made in the machine's namespace later still reach the service there (slave); the
    # rig's own reach nothing outside. The shell that sets the namespaces up becomes pcscd and
    # writes its id first.
    (exec "${CARD_RIG_SUDO[@]}" unshare --mount --propagation slave --net -- sh -c '
        mkdir -p "$1" && mount -t tmpfs -o mode=0755 tmpfs "$1" && ip link set lo up &&
            echo $$ >"$2" && shift 2 && exec "$@"' sh "$PCSCD_RUN_DIR" "$state/pcscd.started" \
        pcscd --foreground --info --config "$CARD_RIG_READERS" \
        </dev/null >"$state/pcscd.log" 2>&1) &
    local pid
    if ! pid="$(record_started "$state/pcscd.started" "$state/pcscd.pid" 50)"; then
        echo "pcscd could not start in namespaces of its own; see $state/pcscd.log" \
            >"$state/unavailable"
        return 1
    fi
    echo "/proc/$pid/ns/net" >"$state/netns"
    echo "/proc/$pid/ns/mnt" >"$state/mntns"
    if ! card_rig_wait_for "$state/pcscd.log" 100 "daemon ready"; then
        echo "pcscd did not start; see $state/pcscd.log" >"$state/unavailable"
        stop_pcscd "$state"
        return 1
    fi
    return 0
}

stop_pcscd() {
    stop_recorded "$1/pcscd.pid" pcscd card_rig_root\ kill
    rm -f "$1/netns" "$1/mntns"
}

# A pcscd of the rig's own with the virtual readers, and the card simulator serving profile $3
# (default postal) in "ATM Virtual Reader 00 00". $1 is the state folder, $2 the cardsim
# program. The card takes "remove" and "insert" lines written to $1/card.ctl.
start_card_rig() {
    local state="$1" cardsim="$2" profile="${3:-postal}"
    mkdir -p "$state"
    stop_card_rig "$state"
    if ! start_pcscd "$state"; then
        log "card rig: $(cat "$state/unavailable")"
        return 1
    fi
    log "pcscd started with the virtual reader \"$CARD_RIG_READER\""
    rm -f "$state/card.ctl"
    mkfifo "$state/card.ctl"
    (exec "${CARD_RIG_SUDO[@]}" nsenter --net="$(cat "$state/netns")" -- \
        "$cardsim" --port "$CARD_RIG_PORT" --profile "$profile" <>"$state/card.ctl" \
        >"$state/cardsim.log" 2>&1) &
    record_process "$state/cardsim.pid" "$!"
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
    stop_recorded "$state/cardsim.pid" cardsim card_rig_root\ kill
    rm -f "$state/card.ctl"
    stop_pcscd "$state"
}

# The command that runs what follows it as the user who runs this script, with this environment,
# in the mount namespace of the rig's pcscd (state folder $1), where /run/pcscd is the rig's:
# through root, which alone may enter it, and back to the user at once. Set in CARD_RIG_ENTER.
card_rig_enter_command() {
    CARD_RIG_ENTER=(nsenter --mount="$(cat "$1/mntns")" --wd="$PWD" --)
    [ "$(id -u)" -ne 0 ] || return 0
    # sudo keeps the environment (--preserve-env) but for the search path and the home, which
    # go through again.
    CARD_RIG_ENTER=("${CARD_RIG_SUDO[@]}" --preserve-env "${CARD_RIG_ENTER[@]}"
        setpriv --reuid="$(id -u)" --regid="$(id -g)" --init-groups --
        env PATH="$PATH" HOME="$HOME")
}

# The vpcd package registers its virtual reader with the machine's own pcscd, listening on every
# interface. The rig serves its readers from a folder of its own, so the system-wide entry is set
# aside with dpkg-divert, out of the folder: pcscd reads every file in /etc/reader.conf.d,
# whatever its name. An entry set aside in that folder by an earlier version is moved out.
VPCD_ENTRY=/etc/reader.conf.d/vpcd
VPCD_SET_ASIDE=/etc/vpcd.set-aside
VPCD_SET_ASIDE_BEFORE=/etc/reader.conf.d/vpcd.disabled

set_aside_system_vpcd_reader() {
    local diverted
    diverted="$(dpkg-divert --truename "$VPCD_ENTRY" 2>/dev/null)" || diverted="$VPCD_ENTRY"
    if [ "$diverted" = "$VPCD_SET_ASIDE_BEFORE" ]; then
        log "moving the set-aside $VPCD_SET_ASIDE_BEFORE out of /etc/reader.conf.d"
        card_rig_root dpkg-divert --local --rename --remove "$VPCD_ENTRY" >/dev/null || {
            log "could not move $VPCD_SET_ASIDE_BEFORE"
            return 0
        }
    elif [ "$diverted" = "$VPCD_SET_ASIDE" ]; then
        return 0
    fi
    [ -e "$VPCD_ENTRY" ] || return 0
    card_rig_root dpkg-divert --local --rename --divert "$VPCD_SET_ASIDE" --add "$VPCD_ENTRY" \
        >/dev/null || log "could not set aside $VPCD_ENTRY"
}

# For a test run: stops the machine's pcscd units while the tests run their own, and gives the
# command that starts them again (empty when nothing was stopped).
pause_system_pcscd() {
    command -v systemctl >/dev/null 2>&1 || return 0
    systemctl is-active --quiet pcscd.socket pcscd.service 2>/dev/null || return 0
    card_rig_root systemctl stop pcscd.socket pcscd.service >/dev/null 2>&1 || return 0
    echo "systemctl start pcscd.socket"
}
