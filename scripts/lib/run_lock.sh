# The lock that scripts/run holds for its life in its state folder (build/run/run.lock, its
# process id in it), looked at by scripts/test, which shares the checkout's build folders with it.
# Source it after common.sh; it uses ROOT and log.

# Prints the id of the scripts/run that holds the lock in the state folder $1; fails when none
# does. Tried on a descriptor of its own, which lets the lock go again at once.
run_lock_holder() {
    local lock="$1/run.lock" descriptor held=""
    [ -f "$lock" ] || return 1
    exec {descriptor}<"$lock" || return 1
    flock -n "$descriptor" || held=yes
    exec {descriptor}<&-
    [ -n "$held" ] || return 1
    cat "$lock"
}

# Fails, saying so, when scripts/run runs in this checkout.
refuse_beside_run() {
    local pid
    pid="$(run_lock_holder "$ROOT/build/run")" || return 0
    log "scripts/run runs in this checkout (process $pid); stop it first, then run scripts/test"
    return 1
}
