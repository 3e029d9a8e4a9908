# The desktop session's service: the atm-companion that holds the session's instance lock, a
# file in XDG_RUNTIME_DIR (in /tmp, with the user id in its name, without one) that the service
# holds an exclusive flock on for its life. Source it after common.sh.

session_lock_file() {
    if [[ "${XDG_RUNTIME_DIR:-}" == /* ]]; then
        echo "$XDG_RUNTIME_DIR/POSTKESTRLRUNNING.lock"
    else
        echo "/tmp/POSTKESTRLRUNNING-$(id -u).lock"
    fi
}

# Prints the id of the process that holds the session's instance lock; fails when none does.
# Read from /proc/locks, so that looking takes no lock a starting service could meet.
session_service_pid() {
    local lock inode pid
    lock="$(session_lock_file)"
    [ -f "$lock" ] || return 1
    inode="$(stat -c %i "$lock")" || return 1
    # "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF": the holder and MAJOR:MINOR:INODE.
    pid="$(awk -v inode="$inode" '$2 == "FLOCK" && $6 ~ (":" inode "$") { print $5; exit }' \
        /proc/locks)"
    [ -n "$pid" ] || return 1
    echo "$pid"
}

# Fails, saying so, when a service already serves this desktop session.
refuse_when_served() {
    local pid
    pid="$(session_service_pid)" || return 0
    log "an atm-companion already serves this desktop session (process $pid); stop it first" \
        "(its tray menu 關閉元件, or kill $pid)"
    return 1
}
