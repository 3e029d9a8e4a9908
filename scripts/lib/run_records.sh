# What scripts/run records of the processes it starts, in its state folder, and what the next
# run does with what a run killed by a signal it cannot catch left there. Source it after
# card_rig.sh and desktop.sh.

# The records a run makes: file, program, and the command that signals it.
RUN_RECORDS=(
    "service.pid atm-companion kill"
    "desktop/trayer.pid trayer kill"
    "desktop/xvfb.pid Xvfb kill"
    "cardsim.pid cardsim card_rig_root kill"
    "pcscd.pid pcscd card_rig_root kill"
)

# Stops each process that an earlier run in the state folder $1 recorded and left running, the
# service first, saying so; a record whose process is gone or runs another program is dropped.
stop_left_behind() {
    local state="$1" entry file program signaller pid
    for entry in "${RUN_RECORDS[@]}"; do
        read -r file program signaller <<<"$entry"
        if pid="$(recorded_process "$state/$file" "$program")"; then
            log "stopping what an earlier run left: $program (process $pid)"
        fi
        stop_recorded "$state/$file" "$program" "$signaller"
    done
    rm -f "$state/card.ctl" "$state/netns" "$state/mntns" "$state/service.started"
}

# Records the service, once the command that starts it in the background has written its id
# to $1/service.started (within ten seconds).
record_service() {
    local state="$1" pid tenths=100
    while [ "$tenths" -gt 0 ] && ! [ -s "$state/service.started" ]; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
    read -r pid <"$state/service.started" 2>/dev/null || return 0
    rm -f "$state/service.started"
    record_process "$state/service.pid" "$pid"
}
