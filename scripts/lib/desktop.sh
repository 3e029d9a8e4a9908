# A virtual desktop for a machine without a display: an X server (Xvfb) with a tray host
# (trayer), so the service comes up whole with its tray icon. It is the user's alone: the X
# server takes only clients with its cookie, in an authorization file that only the user may read
# (XAUTHORITY). Source it after common.sh; it uses log.

source "$ROOT/scripts/lib/processes.sh"

# Adds to the authorization file $1 the cookie $3 for the display $2, through xauth's input: on
# its command line any local user could read it.
add_cookie() {
    echo "add $2 MIT-MAGIC-COOKIE-1 $3" | xauth -q -f "$1" source -
}

# Succeeds when /tmp/.X11-unix is not root's sticky folder: none is there, or a user made it (a
# machine that does not make it at boot). Xvfb would make its socket in another user's folder, or
# fail to and try every display in vain, or make the folder the user's; it then listens on the
# abstract socket alone, which clients try first.
socket_folder_unfit() {
    [ "$(stat -c '%u %a' /tmp/.X11-unix 2>/dev/null)" != "0 1777" ]
}

# Starts the desktop and exports DISPLAY and XAUTHORITY; ids, logs and the authorization file
# go to the state folder $1.
start_virtual_desktop() {
    local state="$1" display_file authorization cookie
    mkdir -p "$state"
    display_file="$state/display"
    authorization="$state/xauthority"
    rm -f "$display_file" "$authorization"
    cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    [ "${#cookie}" -eq 32 ] || { log "no cookie for the virtual desktop"; return 1; }
    (umask 077 && : >"$authorization") || return 1
    # The server reads every cookie of the file, whatever display it names; the clients look for
    # that of their display, which is added once the server has chosen it.
    add_cookie "$authorization" :0 "$cookie" || return 1
    # Xvfb picks a free display number itself and writes it once it takes connections. Both run
    # in a session of their own, so that Ctrl-C reaches the service alone, which then stops with
    # its desktop still there.
    local listen=(-nolisten tcp)
    socket_folder_unfit && listen+=(-nolisten unix)
    setsid Xvfb -displayfd 3 -auth "$authorization" -screen 0 1280x800x24 "${listen[@]}" \
        3>"$display_file" \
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
    add_cookie "$authorization" "$DISPLAY" "$cookie" || return 1
    export XAUTHORITY="$authorization"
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
    rm -f "$state/xauthority"
}
