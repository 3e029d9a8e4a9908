# What scripts/run records of the processes it starts, in its state folder, and what the next
# run does with what a run killed by a signal it cannot catch left there. The demo card's pcscd
# and simulator are not among them: they end with the run's keeper (scripts/lib/keeper.sh), which
# ends with the run, however it ends. Source it after desktop.sh.

# The records a run makes: file and program, the service first.
RUN_RECORDS=(
    "service.pid atm-companion"
    "desktop/trayer.pid trayer"
    "desktop/xvfb.pid Xvfb"
)

# Stops what a run in the state folder $1 started as the user: the service and the desktop.
stop_run_processes() {
    local state="$1"
    stop_recorded "$state/service.pid" atm-companion
    stop_virtual_desktop "$state/desktop"
}

# Stops what an earlier run in the state folder $1 recorded and left running, saying so; a
# record whose process is gone or runs another program is dropped.
stop_left_behind() {
    local state="$1" entry file program pid
    for entry in "${RUN_RECORDS[@]}"; do
        read -r file program <<<"$entry"
        if pid="$(recorded_process "$state/$file" "$program")"; then
            log "stopping what an earlier run left: $program (process $pid)"
        fi
    done
    stop_run_processes "$state"
}
