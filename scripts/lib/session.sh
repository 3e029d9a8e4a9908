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

# Prints the lock file $1 as /proc/locks names it, "MAJOR:MINOR:INODE" (the device in hexadecimal,
# "%02x"); fails when it is not a regular file of the user's own, which the service would not
# lock (in /tmp anyone may have put it there, or a link).
lock_file_id() {
    local file="$1" owner device inode
    [ ! -L "$file" ] && [ -f "$file" ] || return 1
    read -r owner device inode < <(stat -c '%u %d %i' "$file" 2>/dev/null) || return 1
    [ "$owner" = "$(id -u)" ] || return 1
    # st_dev in the C library's layout: the minor's low 8 bits, the major's 12, the rest of each.
    printf '%02x:%02x:%s\n' "$(((device >> 8 & 0xfff) | (device >> 32 & ~0xfff)))" \
        "$(((device & 0xff) | (device >> 12 & ~0xff)))" "$inode"
}

# Succeeds when process $1 runs atm-companion (its executable, or its command when that cannot be
# read) with the user's id as its real one.
is_own_service() {
    local pid="$1" uid program
    uid="$(awk '$1 == "Uid:" { print $2 }' "/proc/$pid/status" 2>/dev/null)"
    [ "$uid" = "$(id -u)" ] || return 1
    program="$(readlink "/proc/$pid/exe" 2>/dev/null)" ||
        { IFS= read -r -d '' program <"/proc/$pid/cmdline"; } 2>/dev/null || return 1
    program="${program% (deleted)}"
    [ "${program##*/}" = atm-companion ]
}

# Prints the id of the user's atm-companion that holds the session's instance lock; fails when
# none does. Read from /proc/locks, so that looking takes no lock a starting service could meet.
session_service_pid() {
    local id pid
    id="$(lock_file_id "$(session_lock_file)")" || return 1
    # "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF": the holder and the lock file's id.
    for pid in $(awk -v id="$id" '$2 == "FLOCK" && $6 == id { print $5 }' /proc/locks); do
        is_own_service "$pid" || continue
        echo "$pid"
        return 0
    done
    return 1
}

# Fails, saying so, when a service already serves this desktop session.
refuse_when_served() {
    local pid
    pid="$(session_service_pid)" || return 0
    log "an atm-companion already serves this desktop session (process $pid); stop it first" \
        "(its tray menu 關閉元件, or kill $pid)"
    return 1
}
