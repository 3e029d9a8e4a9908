# scripts/run's side of its keeper (scripts/lib/keeper.sh), the run's one root process: how root
# is had, the keeper's start, its reports and its end. Source it after common.sh.
#
# The keeper reads a pipe from the run and reports on another; the run's ends of them are the
# descriptors KEEPER_IN and KEEPER_OUT, which no program the run starts may hold (scripts/run
# closes them for each), so that the run's end, however it ends, is the keeper's. While sudo asks
# the password, a third pipe, KEEPER_GUARD, tells a watcher of sudo's prompt that the prompt is to
# end: the run closes it, or its end does, however it ends (see watch_prompt).

KEEPER_PID=""
# Until the keeper starts, the descriptors are open on /dev/null.
exec {KEEPER_IN}>/dev/null {KEEPER_OUT}</dev/null {KEEPER_GUARD}>/dev/null
# Where the keeper is: "" (not started), "starting" (sudo asks the password, or has just had it),
# "setting up" (its first step: the packages and the vpcd entry) or "set up"; and the packages it
# installs.
KEEPER_STEP=""
KEEPER_PACKAGES=()

# How root is had: "root" (the user is), "sudo -n" (sudo asks no password: none is needed, or a
# ticket of this terminal's is there; it is asked in the terminal's session, as Debian keeps a
# ticket for each terminal), "sudo" (sudo asks a password, and a terminal is there to ask it in);
# or it is not: "no sudo", "no terminal".
root_way() {
    if [ "$(id -u)" -eq 0 ]; then
        echo root
    elif ! command -v sudo >/dev/null 2>&1; then
        echo "no sudo"
    elif sudo -n true </dev/null >/dev/null 2>&1; then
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
    KEEPER_PACKAGES=("$@")
    local -a as=()
    [ "$way" = root ] || read -r -a as <<<"$way"
    local -a keeper=("${as[@]}" "$ROOT/scripts/lib/keeper.sh" "$$" "$(id -u)" "$(id -g)" \
        "$cardsim" "$profile" "$@")
    local to="$folder/keeper.in" from="$folder/keeper.out" guard=/dev/null
    rm -f "$to" "$from"
    mkfifo -m 0600 "$to" "$from" || return 1
    KEEPER_STEP="setting up"
    if [ "$way" = sudo ]; then
        guard="$folder/keeper.guard"
        rm -f "$guard"
        mkfifo -m 0600 "$guard" || return 1
        keeper=(watch_prompt "$guard" "${keeper[@]}")
        KEEPER_STEP=starting
    fi
    (
        trap - INT QUIT
        [ "$way" = sudo ] || exec "${keeper[@]}"
        "${keeper[@]}"
    ) <"$to" >"$from" &
    KEEPER_PID=$!
    exec {KEEPER_IN}>&- {KEEPER_OUT}<&- {KEEPER_GUARD}>&-
    exec {KEEPER_IN}>"$to" {KEEPER_OUT}<"$from" {KEEPER_GUARD}>"$guard"
    rm -f "$to" "$from"
    [ "$guard" = /dev/null ] || rm -f "$guard"
}

# In the keeper's subshell: runs the command given (sudo, and the keeper through it) and watches
# its prompt. At the end of the pipe $1 (the keeper's first report is in, the run stops, or it has
# ended, however it ended, SIGKILL too) a sudo that has started nothing still asks the password:
# it is ended, which gives the terminal back as it found it. Past the prompt it is left be, as a
# signal to it goes on to the keeper's steps.
watch_prompt() {
    local guard sudo children=""
    trap '' INT TERM HUP QUIT
    exec {guard}<"$1"
    shift
    env --default-signal=INT,TERM,HUP,QUIT "$@" {guard}<&- &
    sudo=$!
    exec </dev/null >/dev/null
    read -r -u "$guard" _ || true
    exec {guard}<&-
    { read -r children <"/proc/$sudo/task/$sudo/children"; } 2>/dev/null || true
    [ -n "$children" ] || kill -TERM "$sudo" 2>/dev/null || true
    wait "$sudo"
}

# Reads the keeper's next report into KEEPER_REPORT, waiting up to $1 seconds (without: as long
# as it takes, as for a password); fails at the keeper's end or when the time is up.
keeper_report() {
    KEEPER_REPORT=""
    [ -n "$KEEPER_PID" ] || return 1
    local -a wait=()
    [ -z "${1:-}" ] || wait=(-t "$1")
    read -r "${wait[@]}" KEEPER_REPORT <&"$KEEPER_OUT" || return 1
    keeper_note "$KEEPER_REPORT"
}

# Notes where the keeper is by its report $1. Its first ends the watch of sudo's prompt.
keeper_note() {
    case "$1" in
        ready | failed*)
            KEEPER_STEP="set up"
            exec {KEEPER_GUARD}>&-
            ;;
    esac
}

# Takes the reports that the keeper has sent, without waiting for more.
keeper_reports_so_far() {
    local line
    [ -n "$KEEPER_PID" ] || return 0
    while read -r -t 0 <&"$KEEPER_OUT" && read -r line <&"$KEEPER_OUT"; do
        keeper_note "$line"
    done
}

# Succeeds while sudo asks the password, or has ended without it: the keeper has not started.
# sudo starts nothing before the password is right; its parent is the watcher of its prompt,
# KEEPER_PID.
keeper_at_prompt() {
    [ -n "$KEEPER_PID" ] && [ "$KEEPER_STEP" = starting ] || return 1
    local sudo="" children=""
    { read -r sudo _ <"/proc/$KEEPER_PID/task/$KEEPER_PID/children"; } 2>/dev/null || true
    [ -z "$sudo" ] || { read -r children <"/proc/$sudo/task/$sudo/children"; } 2>/dev/null || true
    [ -n "$children" ] || return 0
    KEEPER_STEP="setting up"
    return 1
}

# Succeeds while the keeper installs packages.
keeper_installing() {
    [ "${#KEEPER_PACKAGES[@]}" -gt 0 ] && ! keeper_at_prompt && [ "$KEEPER_STEP" = "setting up" ]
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

# Ends the keeper: the end of its input stops what it started, and ends sudo's prompt. Its
# install goes on to its end, however long it takes; its other steps end within seconds, and after
# 20 without a report the run says so and leaves it.
stop_keeper() {
    [ -n "$KEEPER_PID" ] || return 0
    exec {KEEPER_IN}>&- {KEEPER_GUARD}>&-
    local line status ended="" deadline=$((SECONDS + 20))
    while keeper_installing || [ "$SECONDS" -lt "$deadline" ]; do
        status=0
        read -r -t 1 line <&"$KEEPER_OUT" || status=$?
        if [ "$status" -eq 0 ]; then
            keeper_note "$line"
            deadline=$((SECONDS + 20))
        elif [ "$status" -le 128 ]; then
            ended=yes
            break
        fi
    done
    exec {KEEPER_OUT}<&-
    if [ -n "$ended" ]; then
        await_end "$KEEPER_PID" 50 || true
    else
        log "the root process of the run has not ended within 20 seconds;" \
            "it ends once its step is done"
    fi
    KEEPER_PID=""
}
