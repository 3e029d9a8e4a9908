# scripts/run's side of its keeper (scripts/lib/keeper.sh), the run's one root process: how root
# is had, the keeper's start, its reports and its end. Source it after common.sh.
#
# The keeper reads a pipe from the run and reports on another; the run's ends of them are the
# descriptors KEEPER_IN and KEEPER_OUT, which no program the run starts may hold (scripts/run
# closes them for each), so that the run's end, however it ends, is the keeper's.

KEEPER_PID=""
# Until the keeper starts, the descriptors are open on /dev/null.
exec {KEEPER_IN}>/dev/null {KEEPER_OUT}</dev/null

# How root is had: "root" (the user is), "sudo -n" (sudo without a password), "sudo" (sudo asks
# a password, and a terminal is there to ask it in); or it is not: "no sudo", "no terminal".
root_way() {
    if [ "$(id -u)" -eq 0 ]; then
        echo root
    elif ! command -v sudo >/dev/null 2>&1; then
        echo "no sudo"
    elif setsid -w sudo -n true 2>/dev/null; then
        echo "sudo -n"
    elif { : </dev/tty; } 2>/dev/null; then
        echo sudo
    else
        echo "no terminal"
    fi
}

# Why the way $1 gives no root, for the person at the terminal.
no_root_reason() {
    case "$1" in
        "no sudo") echo "it needs root or sudo" ;;
        *) echo "it needs root, and sudo asks a password, which a run without a terminal cannot ask" ;;
    esac
}

# Starts the keeper through the way to root $1, with the state folder $2 for its pipes, the
# card simulator $3 and its profile $4, and the packages to install after them. With "sudo",
# sudo asks the password in the terminal now: the keeper's standard input is a pipe, so sudo
# leaves the terminal as it is, and Ctrl-C reaches this script.
start_keeper() {
    local way="$1" folder="$2" cardsim="$3" profile="$4"
    shift 4
    local -a as=()
    [ "$way" = root ] || read -r -a as <<<"$way"
    local to="$folder/keeper.in" from="$folder/keeper.out"
    rm -f "$to" "$from"
    mkfifo -m 0600 "$to" "$from" || return 1
    (
        trap - INT QUIT
        exec "${as[@]}" "$ROOT/scripts/lib/keeper.sh" "$$" "$(id -u)" "$(id -g)" "$cardsim" \
            "$profile" "$@"
    ) <"$to" >"$from" &
    KEEPER_PID=$!
    exec {KEEPER_IN}>&- {KEEPER_OUT}<&-
    exec {KEEPER_IN}>"$to" {KEEPER_OUT}<"$from"
    rm -f "$to" "$from"
}

# Reads the keeper's next report into KEEPER_REPORT, waiting up to $1 seconds (without: as long
# as it takes, as for a password); fails at the keeper's end or when the time is up.
keeper_report() {
    KEEPER_REPORT=""
    [ -n "$KEEPER_PID" ] || return 1
    local -a wait=()
    [ -z "${1:-}" ] || wait=(-t "$1")
    read -r "${wait[@]}" KEEPER_REPORT <&"$KEEPER_OUT"
}

# Asks the keeper for the demo card; on success sets KEEPER_RIG (the rig's folder) and
# KEEPER_NETWORK, else says why.
keeper_card() {
    if ! echo card >&"$KEEPER_IN" 2>/dev/null; then
        log "the root process of the run had ended before the demo card"
        return 1
    fi
    # Each of its steps is bounded but making namespaces, which a machine busy with many of them
    # can make slow.
    if ! keeper_report 180; then
        log "the root process of the run gave no demo card within three minutes"
        return 1
    fi
    case "$KEEPER_REPORT" in
        card\ *)
            read -r _ KEEPER_RIG KEEPER_NETWORK <<<"$KEEPER_REPORT"
            return 0
            ;;
    esac
    log "${KEEPER_REPORT:-the keeper of the demo card ended}"
    return 1
}

# Ends the keeper: the end of its input stops what it started; waits up to 20 seconds for it.
stop_keeper() {
    [ -n "$KEEPER_PID" ] || return 0
    exec {KEEPER_IN}>&-
    local tenths=200 line status
    while [ "$tenths" -gt 0 ]; do
        status=0
        read -r -t 0.1 line <&"$KEEPER_OUT" || status=$?
        [ "$status" -eq 0 ] || [ "$status" -gt 128 ] || break
        tenths=$((tenths - 1))
    done
    exec {KEEPER_OUT}<&-
    [ "$tenths" -eq 0 ] || wait "$KEEPER_PID" 2>/dev/null || true
    KEEPER_PID=""
}
