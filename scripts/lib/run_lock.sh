# The lock that scripts/run holds for its life in its state folder (build/run/run.lock, its
# process id in it), looked at by scripts/test, which shares the checkout's build folders with it.
# The state folder is its owner's alone (mode 700), and so is the lock file (600): no other local
# user opens either. Source it after common.sh; it uses ROOT and log.

source "$ROOT/scripts/lib/processes.sh"

# Succeeds when process $1 runs and is this user's, root's, or that of the owner of the state
# folder $2 (the user whose run root looks at): a run of the user's own.
own_run_process() {
    local pid="$1" folder="$2" uid
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    uid="$(awk '$1 == "Uid:" { print $2 }' "/proc/$pid/status" 2>/dev/null)"
    [ -n "$uid" ] && ! process_ended "$pid" || return 1
    [ "$uid" = "$(id -u)" ] || [ "$uid" -eq 0 ] || [ "$uid" = "$(stat -c %u "$folder")" ]
}

# Prints the id of the scripts/run of the user's own that holds the lock in the state folder $1;
# fails when none does. Tried on a descriptor of its own, which lets the lock go again at once.
# Another user may hold a lock file that an earlier version left open to all, whose process id
# then names an ended process, or another's.
run_lock_holder() {
    local folder="$1" lock="$1/run.lock" descriptor held="" pid
    [ -f "$lock" ] || return 1
    { exec {descriptor}<"$lock"; } 2>/dev/null || return 1
    flock -n "$descriptor" || held=yes
    exec {descriptor}<&-
    [ -n "$held" ] || return 1
    pid="$(cat "$lock" 2>/dev/null)" && own_run_process "$pid" "$folder" || return 1
    echo "$pid"
}

# Fails, saying so, when a scripts/run of the user's own runs in this checkout.
refuse_beside_run() {
    local pid
    pid="$(run_lock_holder "$ROOT/build/run")" || return 0
    log "scripts/run runs in this checkout (process $pid); stop it first, then run scripts/test"
    return 1
}

# Makes the state folder $1 (and those above it) and gives it to its owner alone; fails, saying
# so, when it is another user's, who made it in a run of their own, unless this is root.
run_state_folder() {
    local folder="$1"
    mkdir -p "$folder" || return 1
    if [ "$(id -u)" -ne 0 ] && [ "$(stat -c %u "$folder")" != "$(id -u)" ]; then
        log "$folder is $(stat -c %U "$folder")'s, made by a run of theirs: remove it" \
            "(sudo rm -r $folder), then run again"
        return 1
    fi
    chmod 0700 "$folder"
}

# Takes the lock in the state folder $1 on the descriptor run_lock, for the caller's life, and
# writes the caller's process id in it; fails, saying so, while a run of the user's own holds it.
# A lock file that is not the folder owner's alone (an earlier version left it open to all, and
# another user may hold it) is replaced by a new one. Root's lock file in another user's folder
# is that user's, as if the user had made it.
take_run_lock() {
    local folder="$1" lock="$1/run.lock" owner pid
    owner="$(stat -c %u "$folder")" || return 1
    if pid="$(run_lock_holder "$folder")"; then
        log "scripts/run already runs here (process $pid); stop that one first"
        return 1
    fi
    if [ -e "$lock" ] || [ -L "$lock" ]; then
        [ -f "$lock" ] && [ ! -L "$lock" ] && [ "$(stat -c '%u %a' "$lock")" = "$owner 600" ] ||
            rm -f "$lock" || return 1
    fi
    (umask 0077 && : >>"$lock") || return 1
    exec {run_lock}<>"$lock" || return 1
    if ! flock -n "$run_lock"; then
        log "scripts/run already runs here (process $(cat "$lock")); stop that one first"
        return 1
    fi
    [ "$(id -u)" -ne 0 ] || chown "$owner" "/proc/self/fd/$run_lock" || return 1
    echo "$$" >"$lock"
}
