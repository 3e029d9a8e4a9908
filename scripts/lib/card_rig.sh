# The card rig: pcscd with the project's virtual readers, and the card simulator in them. Source
# it after common.sh; it uses ROOT and log.
#
# A rig's pcscd runs in namespaces of its own, made by root: a mount namespace whose /run/pcscd
# is the rig's, so that the machine's pcscd (a desktop starts it by its socket unit), its readers
# and its clients stay as they are; and a network whose only interface is the loopback one, since
# the vpcd driver listens for its card on every interface of its network. scripts/run's rig is
# kept by scripts/lib/keeper.sh; the tests' rigs by tests/support/rig-run.sh.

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

# Succeeds when root is at hand without a password.
card_rig_has_root() {
    card_rig_root true 2>/dev/null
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

# Waits up to $2 tenths of a second for the pcscd whose log is $1 to have powered a card up. Its
# ATR line comes whether the card arrived after pcscd's first look at the reader ("Card inserted
# into ...") or was there at that look (the ATR alone).
card_rig_wait_for_card() {
    card_rig_wait_for "$1" "$2" "Card ATR: "
}

# For a test run: stops the machine's pcscd units while the tests run their own, and gives the
# command that starts them again (empty when nothing was stopped).
pause_system_pcscd() {
    command -v systemctl >/dev/null 2>&1 || return 0
    systemctl is-active --quiet pcscd.socket pcscd.service 2>/dev/null || return 0
    card_rig_root systemctl stop pcscd.socket pcscd.service >/dev/null 2>&1 || return 0
    echo "systemctl start pcscd.socket"
}

# In a mount namespace of a rig's own, as root: makes the folder $1 directly under /run a mount
# point where the machine has none, without making it on the machine's /run. The namespace gets a
# /run of its own with the machine's entries bound in their places, so that they (a rig's folder
# among them) stay as they are. (mount itself may make its folder there first.)
card_rig_mount_point() {
    local point="$1" machine_run name entry
    [ ! -d "$point" ] || return 0
    exec {machine_run}</run || return 1
    if ! mount -t tmpfs -o "mode=$(stat -c %a /run)" tmpfs /run; then
        exec {machine_run}<&-
        return 1
    fi
    while IFS= read -r -d '' name; do
        entry="/proc/self/fd/$machine_run/$name"
        if [ -L "$entry" ]; then
            ln -s "$(readlink "$entry")" "/run/$name"
        elif [ -d "$entry" ]; then
            mkdir -p "/run/$name" && mount --no-canonicalize --rbind "$entry" "/run/$name"
        else
            touch "/run/$name" && mount --no-canonicalize --bind "$entry" "/run/$name"
        fi || { exec {machine_run}<&-; return 1; }
    done < <(find "/proc/self/fd/$machine_run/" -mindepth 1 -maxdepth 1 -printf '%f\0')
    exec {machine_run}<&-
    mkdir "$point"
}
