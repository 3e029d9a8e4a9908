# A virtual desktop for a machine without a display: an X server (Xvfb) with a tray host
# (trayer), so the service comes up whole with its tray icon. Source it after common.sh; it uses
# log.

source "$ROOT/scripts/lib/processes.sh"

# Starts the desktop and exports DISPLAY; ids and logs go to the state folder $1.
start_virtual_desktop() {
    local state="$1" display_file
    mkdir -p "$state"
    display_file="$state/display"
    rm -f "$display_file"
    # Xvfb picks a free display number itself and writes it once it takes connections. Both run
    # in a session of their own, so that Ctrl-C reaches the service alone, which then stops with
    # its desktop still there.
    setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" \
        >"$state/xvfb.log" 2>&1 &
    record_process "$state/xvfb.pid" "$!"
    local tenths=100
    while [ "$tenths" -gt 0 ] && ! grep -q '^[0-9]' "$display_file" 2>/dev/null; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
    if ! grep -q '^[0-9]' "$display_file" 2>/dev/null; then
        log "Xvfb did not start; see $state/xvfb.log"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$display_file")"
    setsid trayer --edge top --align right --widthtype request --height 24 >"$state/trayer.log" 2>&1 &
    record_process "$state/trayer.pid" "$!"
    sleep 0.5
    log "virtual desktop on DISPLAY=$DISPLAY with a tray host"
}

# Stops what start_virtual_desktop started in the state folder $1.
stop_virtual_desktop() {
    local state="$1"
    stop_recorded "$state/trayer.pid" trayer
    stop_recorded "$state/xvfb.pid" Xvfb
}
