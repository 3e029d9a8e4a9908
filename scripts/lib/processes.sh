# The processes a run starts, each recorded in a file of its state folder, so that the next run
# can stop what a run killed by a signal it cannot catch left behind. A record holds the process
# id and its start time (field 22 of /proc/PID/stat), which a process that reuses the id does not
# share.

# Prints the start time of process $1; fails when it does not run.
process_start_time() {
    local stat fields
    # Read by the shell itself: no program to start, which a loaded machine may refuse.
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    # The name in brackets may hold spaces; the fields after it do not.
    read -r -a fields <<<"${stat##*) }"
    echo "${fields[19]}"
}

# Records process $2 in the file $1.
record_process() {
    local file="$1" pid="$2" start
    start="$(process_start_time "$pid")" || start=""
    echo "$pid $start" >"$file"
}

# Prints the id of the process recorded in the file $1 when it still runs the program $2 (a word
# of its command line) and is the process that was recorded; fails otherwise.
recorded_process() {
    local file="$1" program="$2" pid start now
    [ -r "$file" ] || return 1
    read -r pid start <"$file" || [ -n "${pid:-}" ] || return 1
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    now="$(process_start_time "$pid")" || return 1
    [ -z "$start" ] || [ "$start" = "$now" ] || return 1
    # It may have ended since: a failed redirection complains on the error output, silenced too.
    { tr '\0' '\n' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qE -- "(^|/)$program\$" || return 1
    echo "$pid"
}

# Ends the process recorded in the file $1 when it still runs the program $2, and removes the
# record. SIGTERM, then after five seconds SIGKILL.
stop_recorded() {
    local file="$1" program="$2" pid
    pid="$(recorded_process "$file" "$program")" || pid=""
    rm -f "$file"
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    await_end "$pid" 50 || kill -KILL "$pid" 2>/dev/null
    return 0
}

# Waits up to $2 tenths of a second for process $1 to end; fails when it still runs. It is read in
# /proc, never by the shell's wait, which a trap's own commands can leave waiting for a child
# that they reaped.
await_end() {
    local pid="$1" tenths="$2"
    while ! process_ended "$pid"; do
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
        tenths=$((tenths - 1))
    done
}

# Succeeds when process $1 has ended (gone, or a zombie its parent has yet to reap). Read by the
# shell itself, as the start time is; the id is one of the pid namespace of this /proc.
process_ended() {
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
    stat="${stat##*) }"
    [ "${stat:0:1}" = Z ]
}
