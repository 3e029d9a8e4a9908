#!/usr/bin/env bash
# scripts/run as a person runs it, on a machine without a display whose own pcscd serves
# /run/pcscd with a card of another bank in its reader, as a desktop's does, and in a home of the
# test's own (its certificate script adds the authority beside the service to that home's browser
# store, never the user's). The rig (tests/support/rig-run.sh --bare) gives the test that
# /run/pcscd and a network of its own. Rows:
# - stopped by a signal: SIGTERM to its process group, then signals again while it cleans up
#   (before that, a second scripts/run refuses, naming the first, and leaves the first serving,
#   and its virtual desktop takes the user's screenshot tool and refuses another user's, which
#   says so in a line);
#   SIGINT to its process group, as Ctrl-C sends it, to a run started with SIGINT ignored (a
#   background job of this script); SIGTERM, then SIGHUP, to the script's own process alone.
#   Each served the demo card while the machine's pcscd went on serving its own client, ends
#   with its signal's status, its last line naming the service, and leaves nothing it started
#   running;
# - killed by SIGKILL: the demo card's rig ends with it, the next run stops what the first left,
#   saying so, and serves the demo card;
# - ATM_READERS=machine: the service works the machine's pcscd and its card;
# - an atm-companion started by hand serves the session: scripts/run names it and fails;
# - the README's quick start and card sequence, each line as shown, their output as shown.
set -uo pipefail
root="$1"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
source "$root/scripts/lib/desktop.sh"
source "$root/tests/shell/run_checks.sh"
state="$root/build/run"
work="$(mktemp -d)"
home="$work/home"
# The service's instance lock goes to a session of the test's own.
session="$work/session"
mkdir -p "$home"
mkdir -m 0700 "$session"
store="$home/.pki/nssdb"
nickname="atm-companion local authority"
if command -v certutil >/dev/null; then
    mkdir -p "$store"
    certutil -N --empty-password -d "sql:$store" || exit 1
fi
command -v curl >/dev/null || { echo "no curl"; exit 1; }
cardreaders="$root/build/default/tools/readers/cardreaders"
service="$root/build/default/service/atm-companion"

failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

# The machine's pcscd: the project's readers in the rig's network and /run/pcscd, with a card of
# another bank in "ATM Virtual Reader 00 00".
machine="$work/machine"
mkdir -p "$machine"
"${CARD_RIG_SUDO[@]}" pcscd --foreground --info --config "$CARD_RIG_READERS" </dev/null \
    >"$machine/pcscd.log" 2>&1 &
machine_pcscd=$!
# The simulator ends at the end of its input: a pipe that stays open.
mkfifo "$machine/card.ctl"
"$root/build/default/tools/cardsim/cardsim" --port "$CARD_RIG_PORT" --profile bank \
    <>"$machine/card.ctl" >"$machine/cardsim.log" 2>&1 &
machine_card=$!
trap 'kill "$machine_card" 2>/dev/null; card_rig_root kill "$machine_pcscd" 2>/dev/null; stop_virtual_desktop "$work/desktop"; rm -rf "$work"' EXIT
if ! card_rig_wait_for_card "$machine/pcscd.log" 100; then
    echo "the machine's pcscd did not start with its card:"
    cat "$machine/pcscd.log" "$machine/cardsim.log"
    exit 1
fi

# The machine's pcscd answers its own client with its own card, and still runs.
check_machine_pcscd() {
    local when="$1" listed
    process_ended "$machine_pcscd" && fail "the machine's pcscd ended $when"
    listed="$("$cardreaders" 2>&1)"
    grep -q "issuer 81200123" <<<"$listed" ||
        fail "the machine's pcscd does not answer its client $when: $listed"
}

# Starts scripts/run in a session of its own, its output to $1, with the settings that follow;
# its id is the session's.
launch() {
    local log="$1"
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u ATM_READERS HOME="$home" XDG_RUNTIME_DIR="$session" "$@" \
        setsid "$root/scripts/run" >"$log" 2>&1 &
}

# Succeeds once the test's child $1 has ended, within $2 tenths of a second.
ended_within() {
    local pid="$1" tenths="$2"
    while [ "$tenths" -gt 0 ]; do
        case "$(ps -o stat= -p "$pid")" in '' | Z*) return 0 ;; esac
        sleep 0.1
        tenths=$((tenths - 1))
    done
    return 1
}

# Waits until the run $1 (its output in $2) serves; fails, stopping it, when it does not.
serving() {
    local runner="$1" log="$2"
    for _ in $(seq 6000); do
        grep -q "atm-companion: serving" "$log" && return 0
        ended_within "$runner" 1 && break
        sleep 0.1
    done
    fail "scripts/run did not start the service:"
    cat "$log"
    kill -TERM -- "-$runner" 2>/dev/null
    wait "$runner"
    return 1
}

# The ids of the processes the run recorded: its service and desktop.
recorded() {
    local file pid
    for file in "$state"/*.pid "$state"/desktop/*.pid; do
        [ -r "$file" ] && read -r pid _ <"$file" && echo -n "$pid "
    done
}

# The service runs the certificate script before it serves; the store lists the authority beside
# the service.
check_store() {
    if ! [ -d "$store" ]; then
        echo "no certutil: the browser store is not looked at"
        return
    fi
    for _ in $(seq 100); do
        certutil -L -d "sql:$store" -n "$nickname" >/dev/null 2>&1 && break
        sleep 0.1
    done
    local listed beside
    listed="$(certutil -L -d "sql:$store" -n "$nickname" -a 2>/dev/null |
        openssl x509 -noout -fingerprint -sha256 2>/dev/null)"
    beside="$(openssl x509 -noout -fingerprint -sha256 \
        -in "$root/build/default/service/cacert.pem" 2>/dev/null)"
    if [ -z "$listed" ] || [ "$listed" != "$beside" ]; then
        fail "the store of the home does not list the authority beside the service:"
        certutil -L -d "sql:$store"
    fi
}

# A second scripts/run while the first ($1, which recorded $2) serves: it says that the first runs
# and ends with a status other than 0, and the first keeps its processes and its demo card.
check_second_run() {
    local first="$1" started="$2" log="$work/second.log" second status before="$failures"
    launch "$log"
    second=$!
    if ! ended_within "$second" 3000; then
        fail "a second scripts/run did not end"
        kill -TERM -- "-$second"
    fi
    wait "$second"
    status=$?
    [ "$status" -ne 0 ] || fail "a second scripts/run ended with status 0"
    grep -q "already.*process $first\b" "$log" || fail "a second scripts/run did not name $first"
    [ "$(recorded)" = "$started" ] || fail "a second scripts/run changed what the first recorded"
    check_card 70000010
    if [ "$failures" -ne "$before" ]; then
        echo "the second run's output:"
        cat "$log"
    fi
}

# The demo card's rig of the run (its folder), while it serves.
rig_folder() {
    dirname "$(readlink "$state/card.ctl")"
}

# Nothing of the demo card's rig in the folder $1 is left: the folder, its root process.
check_rig_gone() {
    local folder="$1" left
    [ -n "$folder" ] && [ "$folder" != . ] || { fail "the run had no demo card's rig"; return; }
    for _ in $(seq 100); do
        [ -e "$folder" ] || pgrep -f "keeper.sh --inside $folder " >/dev/null || return 0
        sleep 0.1
    done
    [ ! -e "$folder" ] || fail "the rig's folder $folder is left"
    left="$(pgrep -a -f "keeper.sh --inside $folder ")" && fail "left running: $left"
}

# Nothing the run in session $1 recorded ($2) is left running, and its state folder is clean.
check_nothing_left() {
    local runner="$1" started="$2" pid left
    for pid in $started; do
        if ! process_ended "$pid"; then
            fail "left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
            kill -TERM "$pid" 2>/dev/null
        fi
    done
    if pgrep -s "$runner" >/dev/null; then
        fail "left running in its session: $(pgrep -s "$runner" | tr '\n' ' ')"
        pkill -TERM -s "$runner"
    fi
    left="$(ls "$state"/*.pid "$state"/desktop/*.pid "$state/card.ctl" "$state/netns" \
        "$state/pcscd.comm" "$state/desktop/xauthority" 2>/dev/null)"
    [ -z "$left" ] || fail "not cleaned up: $left"
}

# Stops the run $1 with SIG$2 to its process group or to its script alone ($3: group or script);
# it ends with status $4 and leaves nothing of what it recorded ($5) running.
stop_run() {
    local runner="$1" signal="$2" target="$3" status="$4" started="$5" ended
    if [ "$target" = group ]; then
        kill -"$signal" -- "-$runner"
        # Once the service is gone the clean-up runs: signal it again, twice.
        for _ in $(seq 200); do
            pgrep -s "$runner" -x atm-companion >/dev/null || break
            sleep 0.02
        done
        kill -TERM -- "-$runner" 2>/dev/null
        sleep 0.1
        kill -INT -- "-$runner" 2>/dev/null
    else
        kill -"$signal" "$runner"
    fi
    if ! ended_within "$runner" 600; then
        fail "scripts/run still runs a minute after SIG$signal to its $target"
        kill -TERM -- "-$runner"
    fi
    wait "$runner"
    ended=$?
    [ "$ended" -eq "$status" ] || fail "after SIG$signal to its $target it ended with $ended"
    check_nothing_left "$runner" "$started"
}

# The run's virtual desktop (its output $1 names it) takes the user's screenshot tool, and refuses
# a client of another user, even one that names the run's authorization file.
check_desktop() {
    local line display authorization screenshot="$root/build/default/tools/screenshot/screenshot"
    line="$(grep -o "DISPLAY=[^ ]* XAUTHORITY=[^ ]*" "$1" | head -n 1)"
    display="$(sed 's/^DISPLAY=\([^ ]*\) .*/\1/' <<<"$line")"
    authorization="${line##*XAUTHORITY=}"
    [ -n "$display" ] && [ -n "$authorization" ] ||
        { fail "the run did not name its display and authorization"; return; }
    [ "$(stat -c %a "$authorization")" = 600 ] ||
        fail "the authorization file's mode is $(stat -c %a "$authorization")"
    DISPLAY="$display" XAUTHORITY="$authorization" "$screenshot" "$work/screen.png" \
        >"$work/screenshot.log" 2>&1 || fail "the user's screenshot failed: $(cat "$work/screenshot.log")"
    # Another user's, with a folder it may write to: the authorization file is the user's alone.
    local other="$work/other"
    mkdir -p -m 0777 "$other" && chmod 0711 "$work"
    # It ends with 1 and a line of its own.
    local status
    card_rig_root env DISPLAY="$display" XAUTHORITY="$authorization" \
        setpriv --reuid=61842 --regid=61842 --clear-groups "$screenshot" "$other/screen.png" \
        >"$other/log" 2>&1
    status=$?
    if [ "$status" -eq 0 ]; then
        fail "another user's client took a screenshot of the run's desktop"
    elif [ "$status" -ne 1 ] || [ "$(wc -l <"$other/log")" -ne 1 ] ||
        ! grep -q "^screenshot: could not connect to display $display: " "$other/log"; then
        fail "another user's client failed with $status, not at the display: $(cat "$other/log")"
    fi
    chmod 0700 "$work"
}

# The run's output ($1) holds no complaint of the shell about the scripts.
check_no_shell_complaint() {
    local complaint
    complaint="$(grep -E '^[^ ]*(scripts/run|\.sh): line [0-9]+: ' "$1")"
    [ -z "$complaint" ] || fail "the shell complains: $complaint"
}

# Prints the run's output when the row ($1, its output in $2) failed since $3 failures.
show_when_failed() {
    [ "$failures" -eq "$3" ] && return
    echo "the run's output ($1):"
    cat "$2"
}

# A row: signal $1 to the run's process group or to its script alone ($2: group or script); it
# ends with status $3.
stop_row() {
    local signal="$1" target="$2" status="$3" log="$work/$1-$2.log" before="$failures" runner
    launch "$log"
    runner=$!
    serving "$runner" "$log" || return
    grep -m 1 -q "card: the postal demo card" "$log" || fail "the run did not say it has the demo card"
    local started folder
    started="$(recorded)"
    folder="$(rig_folder)"
    [ "$(wc -w <<<"$started")" -eq 3 ] || fail "the run recorded $started"
    check_card 70000010
    check_machine_pcscd "while scripts/run serves"
    if [ "$target" = group ]; then
        check_store
        check_desktop "$log"
        check_second_run "$runner" "$started"
    fi
    stop_run "$runner" "$signal" "$target" "$status" "$started"
    check_rig_gone "$folder"
    tail -n 1 "$log" | grep -q "stopped the service, the virtual desktop and the demo card" ||
        fail "the last line does not say what the run stopped: $(tail -n 1 "$log")"
    check_machine_pcscd "after scripts/run"
    check_no_shell_complaint "$log"
    show_when_failed "SIG$signal to its $target" "$log" "$before"
}

# SIGKILL to the script: the demo card's rig ends with it; the service and the desktop stay, and
# the next run stops each, saying so, then serves.
killed_row() {
    local log="$work/killed.log" next_log="$work/after-killed.log" before="$failures"
    local runner next started program folder
    launch "$log"
    runner=$!
    serving "$runner" "$log" || return
    started="$(recorded)"
    folder="$(rig_folder)"
    kill -KILL "$runner"
    wait "$runner"
    check_rig_gone "$folder"
    launch "$next_log"
    next=$!
    if serving "$next" "$next_log"; then
        for program in atm-companion trayer Xvfb; do
            grep -q "stopping what an earlier run left: $program (process" "$next_log" ||
                fail "the next run did not say it stopped the $program the killed run left"
        done
        local pid
        for pid in $started; do
            process_ended "$pid" || fail "the killed run's $pid still runs"
        done
        pgrep -s "$runner" >/dev/null &&
            fail "left running in the killed run's session: $(pgrep -s "$runner" | tr '\n' ' ')"
        check_card 70000010
        stop_run "$next" TERM group 143 "$(recorded)"
    fi
    show_when_failed "SIGKILL, then a run" "$next_log" "$before"
}

# ATM_READERS=machine: the first lines say so, and the service works the machine's card.
machine_row() {
    local log="$work/machine.log" before="$failures" runner
    launch "$log" ATM_READERS=machine
    runner=$!
    serving "$runner" "$log" || return
    head -n 3 "$log" | grep -q "card: the machine's pcscd and its readers" ||
        fail "the first lines do not say the machine's pcscd is used"
    check_card 81200123
    stop_run "$runner" TERM script 143 "$(recorded)"
    check_no_shell_complaint "$log"
    show_when_failed "ATM_READERS=machine" "$log" "$before"
}

# An atm-companion started by hand serves the session: scripts/run names it and ends with 1,
# and the service keeps serving.
served_row() {
    local log="$work/served.log" before="$failures" own runner status
    start_virtual_desktop "$work/desktop" >/dev/null 2>&1 || { fail "no virtual desktop"; return; }
    env HOME="$home" XDG_RUNTIME_DIR="$session" QT_QPA_PLATFORM=xcb "$service" \
        >"$work/own.log" 2>&1 &
    own=$!
    for _ in $(seq 300); do
        grep -q "atm-companion: serving" "$work/own.log" && break
        sleep 0.1
    done
    launch "$log"
    runner=$!
    ended_within "$runner" 3000 || { fail "scripts/run did not end"; kill -TERM -- "-$runner"; }
    wait "$runner"
    status=$?
    [ "$status" -eq 1 ] || fail "beside a service started by hand scripts/run ended with $status"
    grep -q "already serves this desktop session (process $own)" "$log" ||
        fail "scripts/run did not name the service $own"
    kill -0 "$own" 2>/dev/null || fail "the service started by hand ended"
    [ -z "$(recorded)" ] || fail "scripts/run recorded $(recorded)"
    kill -TERM "$own"
    wait "$own"
    stop_virtual_desktop "$work/desktop"
    show_when_failed "beside a service started by hand" "$log" "$before"
}

# The lines of the fenced blocks of the README's section headed $1 (up to the next heading), each
# block ended by a line "```".
readme_blocks() {
    awk -v heading="$1" '
        /^```/ { if (fenced && inside) print "```"; fenced = !fenced; next }
        !fenced && /^#/ { inside = ($0 == heading); next }
        inside && fenced
    ' "$root/README.md"
}

# Prints an extended regular expression of the output the README shows ($1, a line each): a line
# "..." stands for any lines, a "<name>" in a line for any one value (no "||").
shown_pattern() {
    local line pattern="^" any="[^"$'\n'"]*"
    while IFS= read -r line; do
        if [ "$line" = ... ]; then
            pattern+="($any"$'\n'")*"
            continue
        fi
        line="$(sed -e 's/[][\.*^$(){}+?|]/\\&/g' -e $'s/<[a-z ]*>/\x01/g' <<<"$line")"
        pattern+="${line//$'\x01'/[^|$'\n']+}"$'\n'
    done < <(printf '%s' "$1")
    printf '%s$' "$pattern"
}

# Fills readme_commands and readme_shown from the README's sections headed $@: each "$ " line's
# command, and the lines shown under it (each with its line end).
readme_commands=()
readme_shown=()
read_readme_commands() {
    local section line n=-1 open=""
    readme_commands=()
    readme_shown=()
    while IFS= read -r line; do
        case "$line" in
            '$ '*)
                n=$((n + 1))
                readme_commands[n]="${line#\$ }"
                readme_shown[n]=""
                open=yes
                ;;
            '```') open="" ;;
            *) [ -z "$open" ] || readme_shown[n]+="$line"$'\n' ;;
        esac
    done < <(for section in "$@"; do readme_blocks "$section"; done)
}

# Fails unless what the README's command $1 printed ($2) is what the README shows under it ($3).
check_shown() {
    [[ "$2" =~ $(shown_pattern "$3") ]] ||
        fail "\`$1\` printed:"$'\n'"$2"$'\n'"the README shows:"$'\n'"$3"
}

# The README's commands from the second on, in one shell in the checkout, in order, each checked
# against the lines shown under it.
run_second_terminal() {
    local script="$work/second-terminal" marker="--- the command ended ---" n line output=""
    for ((n = 1; n < ${#readme_commands[@]}; n++)); do
        printf '%s\necho "%s"\n' "${readme_commands[n]}" "$marker"
    done >"$script.sh"
    (cd "$root" && timeout 300 bash "$script.sh") </dev/null >"$script.out" 2>&1
    n=1
    while IFS= read -r line; do
        if [ "$line" != "$marker" ]; then
            output+="$line"$'\n'
            continue
        fi
        check_shown "${readme_commands[n]}" "$output" "${readme_shown[n]}"
        n=$((n + 1))
        output=""
    done <"$script.out"
    [ "$n" -eq "${#readme_commands[@]}" ] ||
        fail "\`${readme_commands[n]}\` did not end; it printed:"$'\n'"$output"
}

# The command that the run (its output $1) printed to look at its desktop, run as printed in the
# checkout, without XDG_RUNTIME_DIR: it takes its picture and prints nothing.
check_printed_screenshot() {
    local line output
    line="$(sed -n 's/\x1b\[[0-9;]*m//g; s/^==> to look at it: //p' "$1")"
    if [ -z "$line" ]; then
        fail "the run printed no command to look at its desktop"
    elif ! output="$(cd "$root" && env -u XDG_RUNTIME_DIR \
        bash -c "${line/screen.png/$work/screen.png}" 2>&1)"; then
        fail "\`$line\` failed: $output"
    elif [ -n "$output" ]; then
        fail "\`$line\` printed: $output"
    fi
}

# The quick start as the README shows it, then the card sequence's requests: each "$ " line in
# the checkout, in order, and what it prints against the lines shown under it. The first line
# starts the run (in a terminal of its own, without XDG_RUNTIME_DIR, as on a machine without a
# desktop login), the others run in a second shell once it serves; the run's own output is
# compared once they have run. Neither the service nor the run's screenshot command warns of the
# missing runtime folder.
quick_start_row() {
    local log="$work/quick-start.log" before="$failures" runner started
    read_readme_commands "## Quick start" "## The card sequence"
    [ "${#readme_commands[@]}" -gt 1 ] ||
        { fail "the README's quick start has no commands"; return; }
    (cd "$root" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u ATM_READERS -u XDG_RUNTIME_DIR \
        HOME="$home" setsid bash -c "${readme_commands[0]}") >"$log" 2>&1 &
    runner=$!
    serving "$runner" "$log" || return
    started="$(recorded)"
    run_second_terminal
    check_shown "${readme_commands[0]}" "$(sed 's/\x1b\[[0-9;]*m//g' "$log")"$'\n' \
        "${readme_shown[0]}"
    grep -q "XDG_RUNTIME_DIR not set" "$log" && fail "the run warns of the missing runtime folder"
    check_printed_screenshot "$log"
    stop_run "$runner" TERM group 143 "$started"
    show_when_failed "the README's quick start" "$log" "$before"
}

# signal, to whom, the status it ends with
stop_rows=(
    "TERM group 143"
    "INT group 130"
    "TERM script 143"
    "HUP script 129"
)
for row in "${stop_rows[@]}"; do
    read -r signal target status <<<"$row"
    stop_row "$signal" "$target" "$status"
done
killed_row
machine_row
served_row
quick_start_row
[ "$failures" -eq 0 ]
