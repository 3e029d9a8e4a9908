#!/usr/bin/env bash
# scripts/run as the users of a Debian desktop other than the test's own, each in a terminal of
# its own (tmux), typing as a person types. The users are made in a private mount namespace over
# overlays of /etc, dpkg's database and the checkout's build folder (its default build over a copy
# of itself as it was at the start, which builds beside do not change; chowned there to the user),
# so that the machine's own stay as they are. The rig (tests/support/rig-run.sh --bare) gives the
# test a network, /run/pcscd, /tmp and process namespace of its own. Rows:
# - a user whose sudo asks a password, with the vpcd entry where the package installs it: one
#   prompt, the password typed; the demo card; the service as the user, in the user's own
#   environment; Ctrl-C ends the run with 130 and leaves nothing; the entry is set aside, and a
#   pcscd started with the machine's configuration opens no vpcd port; Ctrl-C at sudo's prompt
#   ends the run with 130 too, and the terminal echoes again;
# - the same user with every sudo asking again: one prompt, and nothing left after Ctrl-C; then
#   SIGKILL to the script, after which the next run leaves nothing of the first;
# - the terminal closed while the run serves: nothing left;
# - no terminal: with the entry in the folder the run stops before the build, naming the command
#   that sets it aside; with it set aside, it says it cannot ask and takes the machine's readers;
#   without the vpcd package, it says it does not install it;
#   scripts/test stops before it installs or builds anything, saying what it needs;
# - a user whose sudo asks no password: no prompt, the demo card;
# - a user whose primary group (users) another user shares, who has no sudo: that groupmate
#   reaches neither the rig's pcscd, nor its control pipe, nor its logs, nor build/run, which the
#   user reaches; another user's hold on a lock file an earlier version left open to all, and an
#   empty /tmp/.X11-unix of theirs: the user's run serves all the same;
# - with the low process ids in use, as on a machine: Ctrl-C while serving the demo card stops the
#   run within seconds, a line at once saying what it stops;
# - Ctrl-C, SIGTERM or SIGKILL at sudo's prompt: sudo and all of the run are gone within seconds,
#   the run says in a line that it started nothing, and the next line typed reaches the shell;
# - a run within sudo's ticket of the terminal: no prompt, and no line that says there is one;
# - Ctrl-C in a shell that hands SIGINT ignored to what it starts: 130, the service named;
# - Ctrl-C while the root process installs a package: the run says so and waits for the install;
# - root through su, whose search path lacks /usr/sbin: the demo card.
# Needs root or sudo without a password; without, it skips (under CI it fails).
set -uo pipefail
root="$(realpath -e "$1")"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
source "$root/scripts/lib/vpcd_entry.sh"
source "$root/tests/shell/run_checks.sh"
source "$root/tests/support/unavailable.sh"
log() { :; }

if [ "${2:-}" != --inside ]; then
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --mount --propagation private -- bash "$0" "$root" --inside
    elif sudo -n true 2>/dev/null; then
        exec sudo -n --preserve-env unshare --mount --propagation private -- \
            bash "$0" "$root" --inside
    fi
    unavailable "the test needs root or sudo without a password"
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
set_up_failed() {
    echo "cannot set the test up: $*"
    exit 1
}

user=atm-desk
work="$(mktemp -d)"
chmod 0755 "$work"
home="$work/home"
session="$work/session"
socket="$session/tmux.sock"
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
state="$root/build/run"

# Lays a fresh overlay over the folder $1, its changes in the test's folder; $2 more options; $3
# the folder it shows, by default $1.
overlay() {
    local folder="$1" layer="$work/layers${1//\//_}"
    mkdir -p "$layer/upper" "$layer/work"
    mount -t overlay overlay \
        -o "lowerdir=${3:-$folder},upperdir=$layer/upper,workdir=$layer/work${2:+,$2}" "$folder" ||
        set_up_failed "no overlay over $folder"
}

# The default build as it is at the start, beside it on the checkout's file system: its folders
# copied, its files linked. Other tests build in the checkout meanwhile (scripts/run does), and an
# overlay whose lower folder changes shows a file made there, its owner's, to the user, and goes on
# showing it once it is gone: the user's build could not write it. The copy is reached through the
# build folder as it is without the overlays (real_build); its folders are the build folder's
# owner's, so that one left by a killed test is theirs to remove.
freeze_default_build() {
    exec {real_build}<"$root/build"
    frozen="$(mktemp -d "$root/build/.run-script-users.XXXXXX")" ||
        set_up_failed "no folder beside build/default"
    trap 'rm -rf "/proc/self/fd/$real_build/${frozen##*/}"' EXIT
    # A file that a build beside removes meanwhile is left out.
    cp -al "$root/build/default/." "$frozen/" 2>/dev/null
    [ -f "$frozen/CMakeCache.txt" ] || set_up_failed "no copy of build/default"
    find "$frozen" -type d -exec chown --reference="$root/build" {} +
}

# The machine as the user's: the user and its sudo, the checkout open to it, a build of its own.
set_up() {
    local folder
    freeze_default_build
    overlay /etc
    overlay /var/lib/dpkg
    for folder in /run/sudo /var/lib/sudo; do
        mkdir -p "$folder" && mount -t tmpfs -o mode=0711 tmpfs "$folder" ||
            set_up_failed "no tmpfs at $folder"
    done
    useradd --no-log-init --create-home --home-dir "$home" --shell /bin/bash --groups sudo \
        "$user" || set_up_failed "no user $user"
    chpasswd <<<"$user:$password" || set_up_failed "no password for $user"
    grep -q '^%sudo[[:space:]]\+ALL=(ALL:ALL)[[:space:]]\+ALL$' /etc/sudoers ||
        set_up_failed "/etc/sudoers does not give group sudo sudo with a password"
    uid="$(id -u "$user")" gid="$(id -g "$user")"
    install -d -m 0700 -o "$uid" -g "$gid" "$session"
    # Each folder above the checkout that the user cannot pass is opened on an overlay.
    folder="$root"
    while [ "$folder" != / ]; do
        folder="$(dirname "$folder")"
        [ "$(( $(stat -c %a "$folder" | tail -c 2) & 1 ))" -eq 1 ] && continue
        overlay "$folder"
        chmod o+x "$folder"
    done
    overlay "$root/build" metacopy=on
    overlay "$root/build/default" metacopy=on "/proc/self/fd/$real_build/${frozen##*/}"
    # The service's certificate set of the overlay's own: one that a run as root makes beside
    # would be root's, and the user's service could not read its key.
    ATM_PRIVATE_KEY_PASSWORD="$(settings_key_password "$root/build/default")" \
        "$root/scripts/lib/dev-certs.sh" "$root/build/default/service" >/dev/null 2>&1 ||
        set_up_failed "no certificate set"
    chown -R "$uid:$gid" "$root/build/default"
    mkdir -p "$state" && mount -t tmpfs -o "mode=0755,uid=$uid,gid=$gid" tmpfs "$state" ||
        set_up_failed "no $state"
    printf 'set -g history-limit 100000\n' >"$work/tmux.conf"
}

# Runs a command as the user, in the environment a desktop gives a terminal.
as_user() {
    setpriv --reuid="$uid" --regid="$gid" --init-groups -- env -i HOME="$home" USER="$user" \
        LOGNAME="$user" SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin TERM=xterm-256color \
        LANG=C.UTF-8 XDG_RUNTIME_DIR="$session" "$@"
}

terminal() { as_user tmux -S "$socket" "$@"; }

# A terminal of the user's, with an interactive shell in it (or the command $1 that starts one).
open_terminal() {
    terminal -f "$work/tmux.conf" new-session -d -s desk -x 200 -y 50 \
        "${1:-bash --norc --noprofile -i}" && terminal has-session -t desk 2>/dev/null ||
        set_up_failed "no terminal"
}

# Ends the terminal's server and waits until it has ended: a new terminal opened on the socket
# meanwhile would reach the old server on its way out.
close_terminal() {
    local server
    server="$(terminal display-message -p '#{pid}' 2>/dev/null)" || return 0
    terminal kill-server 2>/dev/null
    await_end "$server" 100 || echo "the terminal's server $server did not end"
}

screen() { terminal capture-pane -p -J -S - -t desk 2>/dev/null; }

# Waits up to $2 seconds for the terminal to show $1.
shows() {
    local tenths=$(($2 * 10))
    while [ "$tenths" -gt 0 ]; do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
        tenths=$((tenths - 1))
    done
    return 1
}

type_line() {
    terminal send-keys -t desk -l "$1" && terminal send-keys -t desk Enter
}

# Starts scripts/run in the terminal, as a person types it, the server's log kept short.
type_run() {
    type_line "cd $root && umask 0027 && ATM_SERVER_LOG_LEVEL=3 scripts/run; echo \"run ended: \$?\""
}

# Types the password once sudo asks it; fails when it does not within $1 seconds.
answer_prompt() {
    shows "password for $user:" "$1" || return 1
    type_line "$password"
}

prompts() { screen | grep -c "password for $user:"; }

# The first line of scripts/run names the demo card.
check_first_line() {
    screen | grep -m 1 -- "==> " | grep -q "card: the postal demo card" ||
        fail "$row: the first line is $(screen | grep -m 1 -- "==> ")"
}

# The service runs as the user $1, with the user's own environment and umask.
check_service_user() {
    local expected="$1" pid environment
    pid="$(pgrep -x atm-companion | head -n 1)" || { fail "$row: no service"; return; }
    [ "$(stat -c %U "/proc/$pid")" = "$expected" ] ||
        fail "$row: the service runs as $(stat -c %U "/proc/$pid")"
    environment="$(tr '\0' '\n' <"/proc/$pid/environ")"
    for variable in "USER=$expected" "LOGNAME=$expected" "HOME=$home"; do
        grep -qx -- "$variable" <<<"$environment" ||
            fail "$row: the service's environment has no $variable: $(grep -E '^(USER|LOGNAME|HOME)=' <<<"$environment" | tr '\n' ' ')"
    done
    grep -q "^Umask:[[:space:]]*0027$" "/proc/$pid/status" ||
        fail "$row: the service's $(grep Umask "/proc/$pid/status")"
}

# Waits until the run serves, up to four minutes; fails at once when it ends.
serving() {
    local tenths=2400 text
    while [ "$tenths" -gt 0 ]; do
        text="$(screen)"
        grep -q "atm-companion: serving" <<<"$text" && return 0
        grep -q "^run ended: " <<<"$text" && break
        sleep 0.1
        tenths=$((tenths - 1))
    done
    fail "$row: scripts/run did not start the service"
    return 1
}

# The demo card's rig of the run that serves.
rig_folder() { dirname "$(readlink "$state/card.ctl")"; }

# Nothing of a run is left: neither its script (which holds the run's lock to its last line)
# nor a program it starts runs (the test's processes are the rig's only others), and the rig's
# folder $1 is gone.
check_nothing_left() {
    local folder="$1" left
    local run='scripts/run|atm-companion|Xvfb|trayer|pcscd|cardsim|keeper.sh|sudo|unshare'
    for _ in $(seq 150); do
        left="$(pgrep -a -f "$run" | grep -v -e "$0" -e "tmux" -e "pgrep")"
        [ -n "$left" ] || [ -e "$folder" ] || return 0
        sleep 0.1
    done
    [ -z "$left" ] || fail "$row: left running: $left"
    [ ! -e "$folder" ] || fail "$row: the rig's folder $folder is left"
}

# Ctrl-C in the terminal: the run ends with 130 and leaves nothing.
check_ctrl_c() {
    local folder="$1"
    terminal send-keys -t desk C-c
    shows "run ended: 130" 60 || fail "$row: after Ctrl-C: $(screen | grep "run ended" || echo "no end")"
    check_nothing_left "$folder"
}

# The entry is set aside, and a pcscd with the machine's configuration opens no vpcd port.
check_entry_set_aside() {
    local left
    left="$(find /etc/reader.conf.d -mindepth 1 -name 'vpcd*')"
    [ -z "$left" ] || fail "$row: left in /etc/reader.conf.d: $left"
    check_machine_configuration "$work/machine-pcscd.log"
}

# The entry where the package installs it.
entry_as_installed() {
    [ "$(vpcd_entry_target)" = "$VPCD_ENTRY" ] ||
        dpkg-divert --local --rename --remove "$VPCD_ENTRY" >/dev/null
    [ -e "$VPCD_ENTRY" ] || set_up_failed "no $VPCD_ENTRY as installed"
}

sudoers() { printf '%s\n' "$@" >/etc/sudoers.d/atm-desk-test && chmod 0440 /etc/sudoers.d/atm-desk-test; }

# Prints the terminal when the row failed since $1 failures.
show_when_failed() {
    [ "$failures" -eq "$1" ] && return
    echo "the terminal ($row):"
    screen | grep -v '^$' | tail -n 60
}

password_row() {
    row="sudo asks a password"
    local before="$failures" folder
    entry_as_installed
    open_terminal
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if serving; then
        folder="$(rig_folder)"
        check_first_line
        check_card 70000010
        check_service_user "$user"
        [ "$(prompts)" -eq 1 ] || fail "$row: sudo asked $(prompts) times"
        check_ctrl_c "$folder"
        check_entry_set_aside
    fi
    show_when_failed "$before"
    close_terminal
}

# Ctrl-C at sudo's prompt: the run ends with 130, leaves nothing, and the terminal echoes again.
prompt_row() {
    row="Ctrl-C at the prompt"
    local before="$failures"
    open_terminal
    type_run
    shows "password for $user:" 120 || fail "$row: sudo did not ask the password"
    check_ctrl_c ""
    type_line "stty -a | grep -o -- ' -\\?echo ' | head -n 1 | sed 's/^/terminal:/'"
    shows "terminal: echo" 10 || fail "$row: the terminal does not echo: $(screen | grep terminal:)"
    show_when_failed "$before"
    close_terminal
}

every_time_row() {
    row="every sudo asks again"
    local before="$failures" folder first
    sudoers "Defaults:$user timestamp_timeout=0"
    open_terminal
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if serving; then
        folder="$(rig_folder)"
        check_card 70000010
        [ "$(prompts)" -eq 1 ] || fail "$row: sudo asked $(prompts) times"
        check_ctrl_c "$folder"
    fi
    show_when_failed "$before"
    close_terminal

    # SIGKILL to the script; the next run, in another terminal, leaves nothing of the first.
    row="every sudo asks again, SIGKILL"
    before="$failures"
    open_terminal
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if serving; then
        folder="$(rig_folder)"
        first="$(cut -d ' ' -f 1 "$state"/*.pid "$state"/desktop/*.pid | tr '\n' ' ')"
        kill -KILL "$(cat "$state/run.lock")"
        shows "run ended: 137" 30 || fail "$row: the killed run did not end"
        check_nothing_left_of_rig "$folder"
        show_when_failed "$before"
        close_terminal
        open_terminal
        type_run
        answer_prompt 120 || fail "$row: sudo did not ask the password for the next run"
        if serving; then
            local pid
            for pid in $first; do
                [ ! -e "/proc/$pid" ] || fail "$row: the killed run's $pid still runs"
            done
            check_card 70000010
            check_ctrl_c "$(rig_folder)"
        fi
    fi
    show_when_failed "$before"
    close_terminal
    rm -f /etc/sudoers.d/atm-desk-test
}

# After SIGKILL the rig ends by itself: its folder and root processes are gone.
check_nothing_left_of_rig() {
    local folder="$1"
    for _ in $(seq 100); do
        [ -e "$folder" ] || pgrep -f "keeper.sh" >/dev/null || return 0
        sleep 0.1
    done
    fail "$row: the rig is left: $(pgrep -a -f keeper.sh | head -n 3)"
}

closed_row() {
    row="the terminal closed"
    local before="$failures"
    open_terminal
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if serving; then
        local folder
        folder="$(rig_folder)"
        close_terminal
        check_nothing_left "$folder"
    fi
    show_when_failed "$before"
    close_terminal
}

# Starts scripts/run without a terminal, through the command given (as_user, or env for root),
# its output to $1; waits until it serves or ends, and fails when it does not serve.
start_detached() {
    local log="$1"
    shift
    "$@" setsid --wait bash -c "cd '$root' && ATM_SERVER_LOG_LEVEL=3 scripts/run" </dev/null \
        >"$log" 2>&1 &
    runner=$!
    for _ in $(seq 2400); do
        grep -q "atm-companion: serving" "$log" && return 0
        [ -e "/proc/$runner" ] || return 1
        sleep 0.1
    done
    return 1
}

# Ends the run that start_detached started, with SIGTERM to its script when it still runs; its
# status is the run's.
end_detached() {
    [ ! -e "/proc/$runner" ] || kill -TERM "$(cat "$state/run.lock")" 2>/dev/null
    wait "$runner"
}

no_terminal_row() {
    row="no terminal, the entry in the folder"
    local before="$failures" log="$work/no-terminal.log" status
    entry_as_installed
    start_detached "$log" as_user
    end_detached
    status=$?
    [ "$status" -eq 1 ] || fail "$row: scripts/run ended with $status"
    grep -q "$(vpcd_set_aside_command)" "$log" || fail "$row: no command that sets the entry aside"
    grep -q "building" "$log" && fail "$row: it built"
    [ -e "$VPCD_ENTRY" ] || fail "$row: the entry was moved"
    [ "$failures" -eq "$before" ] || cat "$log"

    row="no terminal, the entry set aside"
    before="$failures"
    set_aside_vpcd_entry
    start_detached "$log" as_user
    end_detached
    grep -m 1 -- "==> " "$log" | grep -q "no demo card: .*a run without a terminal cannot ask" ||
        fail "$row: the first line is $(grep -m 1 -- "==> " "$log")"
    grep -q "atm-companion: serving" "$log" || fail "$row: it did not serve"
    check_nothing_left ""
    [ "$failures" -eq "$before" ] || cat "$log"

    row="no terminal, the vpcd package not installed"
    before="$failures"
    cp /var/lib/dpkg/status "$work/dpkg-status"
    awk -v RS= -v ORS='\n\n' -v package="$VPCD_PACKAGE" '$0 !~ "^Package: " package "\n"' \
        "$work/dpkg-status" >/var/lib/dpkg/status
    start_detached "$log" as_user
    end_detached
    grep -q "not installing $VPCD_PACKAGE: " "$log" || fail "$row: it did not say so"
    grep -q "atm-companion: serving" "$log" || fail "$row: it did not serve"
    cp "$work/dpkg-status" /var/lib/dpkg/status
    check_nothing_left ""
    [ "$failures" -eq "$before" ] || cat "$log"
}

# scripts/test as the same user stops before it installs or builds anything, saying what it needs.
test_script_row() {
    row="scripts/test, sudo asks a password"
    local log="$work/test-script.log" status=0
    as_user setsid --wait bash -c "cd '$root' && scripts/test" </dev/null >"$log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "$row: it ended with $status"
    grep -q "scripts/test needs root or sudo without a password" "$log" ||
        fail "$row: it did not say what it needs: $(cat "$log")"
    grep -q "building\|installing\|checking" "$log" && fail "$row: it went on: $(cat "$log")"
}

no_password_row() {
    row="sudo asks no password"
    local before="$failures"
    sudoers "$user ALL=(ALL:ALL) NOPASSWD: ALL"
    open_terminal
    type_run
    if serving; then
        check_first_line
        check_card 70000010
        check_service_user "$user"
        [ "$(prompts)" -eq 0 ] || fail "$row: sudo asked $(prompts) times"
        check_ctrl_c "$(rig_folder)"
    fi
    show_when_failed "$before"
    close_terminal
    rm -f /etc/sudoers.d/atm-desk-test
}

root_row() {
    row="root through su, without /usr/sbin in the search path"
    local before="$failures" log="$work/root.log" folder
    if start_detached "$log" env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin; then
        grep -m 1 -- "==> " "$log" | grep -q "card: the postal demo card" ||
            fail "$row: the first line is $(grep -m 1 -- "==> " "$log")"
        folder="$(rig_folder)"
        check_card 70000010
        end_detached
        check_nothing_left "$folder"
    else
        fail "$row: scripts/run did not start the service"
        end_detached
    fi
    [ "$failures" -eq "$before" ] || cat "$log"
}

# The user's primary group shared with another user, without sudo (useradd -N: the group users),
# who runs commands through as_mate; the user's sudo asks no password. Undone by shared_undone.
shared_group() {
    id atm-mate >/dev/null 2>&1 ||
        useradd --no-log-init --no-create-home --home-dir / -N -g users atm-mate ||
        set_up_failed "no user atm-mate"
    usermod -g users "$user" || set_up_failed "no group users for $user"
    gid="$(id -g "$user")"
    sudoers "$user ALL=(ALL:ALL) NOPASSWD: ALL"
}
shared_undone() {
    rm -f /etc/sudoers.d/atm-desk-test
    usermod -g "$user" "$user"
    gid="$(id -g "$user")"
}
as_mate() {
    setpriv --reuid="$(id -u atm-mate)" --regid="$(id -g atm-mate)" --init-groups -- env -i \
        HOME=/ PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
}

# The demo card's readers as the command $1 (as_user, as_mate) sees them through the rig's socket.
readers_as() {
    "$1" env PCSCLITE_CSOCK_NAME="$2/pcscd/pcscd.comm" \
        "$root/build/default/tools/readers/cardreaders" 2>&1
}

# Starts scripts/run as the user without a terminal and, once it serves the demo card, runs the
# checks $1 on its rig's folder; then ends the run, which leaves nothing.
shared_run() {
    local checks="$1" log="$work/$1.log" before="$failures" folder=""
    if start_detached "$log" as_user; then
        folder="$(rig_folder)"
        check_card 70000010
        "$checks" "$folder"
    else
        fail "$row: scripts/run did not start the service"
    fi
    end_detached
    check_nothing_left "$folder"
    [ "$failures" -eq "$before" ] || cat "$log"
}

# A groupmate reaches nothing of the rig: neither its pcscd, nor the card's control pipe, nor its
# logs, nor anything of the run in build/run. The user reaches them all.
groupmate_row() {
    row="a groupmate"
    shared_group
    shared_run groupmate_checks
    shared_undone
}
groupmate_checks() {
    local folder="$1" expected answered file
    readers_as as_user "$folder" | grep -q "^$CARD_RIG_READER: card present" ||
        fail "$row: the user's cardreaders: $(readers_as as_user "$folder")"
    readers_as as_mate "$folder" | grep -q "card present" &&
        fail "$row: the groupmate's cardreaders: $(readers_as as_mate "$folder")"
    # The simulator answers each "status" on its pipe with a line in its log.
    expected=$(($(grep -c "^status" "$folder/cardsim.log") + 1))
    as_mate timeout 10 sh -c 'echo status >"$1"' sh "$folder/card.ctl" 2>/dev/null &&
        fail "$row: the groupmate wrote to card.ctl"
    as_user timeout 10 sh -c 'echo status >"$1"' sh "$state/card.ctl" ||
        fail "$row: the user cannot write to card.ctl"
    for _ in $(seq 50); do
        [ "$(grep -c "^status" "$folder/cardsim.log")" -lt "$expected" ] || break
        sleep 0.1
    done
    answered="$(grep -c "^status" "$folder/cardsim.log")"
    [ "$answered" -eq "$expected" ] ||
        fail "$row: the simulator answered $answered status lines, not $expected"
    for file in pcscd.log cardsim.log; do
        as_mate cat "$folder/$file" >/dev/null 2>&1 && fail "$row: the groupmate reads $file"
        as_user grep -q . "$state/$file" || fail "$row: the user cannot read $file"
    done
    as_mate ls "$state" >/dev/null 2>&1 && fail "$row: the groupmate lists $state"
    as_mate sh -c ': <"$1"' sh "$state/run.lock" 2>/dev/null &&
        fail "$row: the groupmate opens the run's lock"
    check_card 70000010
}

# What another user left: a hold on the lock file that an earlier version left open to all (the
# state folder 755, the file 644, the id of an ended process in it), and an empty /tmp/.X11-unix
# of theirs, as a machine that does not make it at boot allows. The user's run serves all the same,
# with a lock that the other user cannot open.
others_leftovers_row() {
    row="another user's lock hold and /tmp/.X11-unix"
    local holder ended
    shared_group
    true &
    ended=$!
    wait "$ended"
    chmod 0755 "$state"
    rm -f "$state/run.lock"
    as_user sh -c 'umask 0022 && echo "$1" >"$2"' sh "$ended" "$state/run.lock"
    # A session of its own, which flock leads: its id is the holder's.
    setpriv --reuid="$(id -u atm-mate)" --regid="$(id -g atm-mate)" --init-groups -- \
        setsid flock -x "$state/run.lock" sleep 600 </dev/null >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 100); do
        flock -n "$state/run.lock" true || break
        sleep 0.1
    done
    flock -n "$state/run.lock" true && fail "$row: the other user holds no lock"
    rm -rf /tmp/.X11-unix
    as_mate mkdir /tmp/.X11-unix
    shared_run others_leftovers_checks
    kill -TERM -- "-$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    rm -rf /tmp/.X11-unix
    shared_undone
}
others_leftovers_checks() {
    as_mate sh -c ': <"$1"' sh "$state/run.lock" 2>/dev/null &&
        fail "$row: the other user opens the run's lock"
}

# The low process ids in use, as on a machine (pid 2 is a kernel thread there): an id of the
# demo card's pid namespace read in this /proc then names a running process, as it does on a
# machine. The rig's pid namespace is the test's own, its first ids long ended: placeholders
# take them.
placeholders=()
hold_low_ids() {
    local pid
    [ ! -e /proc/2 ] || return 0
    for pid in $(seq 2 100); do
        [ ! -e "/proc/$pid" ] || continue
        echo $((pid - 1)) >/proc/sys/kernel/ns_last_pid || set_up_failed "no ns_last_pid"
        sleep infinity </dev/null >/dev/null 2>&1 &
        placeholders+=("$!")
    done
}

# The interactive shell's child in the terminal: the run's script.
run_script_pid() {
    pgrep -P "$(terminal display-message -p -t desk '#{pane_pid}')" | head -n 1
}

# Microseconds since the epoch.
now() { echo "${EPOCHREALTIME/./}"; }

# Ctrl-C while the run serves the demo card: a line at once says what it stops, and the run ends
# with 130 within five seconds, nothing left; the waits of its stop read the card rig's processes
# in the rig's own pid namespace.
quick_stop_row() {
    row="Ctrl-C, the demo card stops within seconds"
    local before="$failures" folder start took
    open_terminal
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if serving; then
        folder="$(rig_folder)"
        [ -e /proc/2 ] || fail "$row: the low process ids are free"
        start="$(now)"
        terminal send-keys -t desk C-c
        for _ in $(seq 600); do
            screen | grep -q "^run ended: [0-9]" && break
            sleep 0.1
        done
        took=$((($(now) - start) / 1000))
        [ "$took" -le 5000 ] || fail "$row: the run stopped in $took ms"
        screen | grep -q "^run ended: 130" ||
            fail "$row: $(screen | grep "^run ended" || echo "no end")"
        screen | sed -n '/atm-companion: serving/,$p' | grep -- "==> " | head -n 1 |
            grep -q "==> stopping the service, the virtual desktop and the demo card" ||
            fail "$row: no line at once of what it stops"
        check_nothing_left "$folder"
    fi
    show_when_failed "$before"
    close_terminal
}

# A stop at sudo's prompt, by Ctrl-C or a signal to the script: within three seconds no sudo,
# keeper or unshare of the run is left; the run says in one line of its own that it started
# nothing (SIGKILL leaves it none); the next line typed reaches the shell, with the terminal's
# echo on.
prompt_stop_row() {
    local entry how status lines before start left own
    # how it is stopped, its status, the run's own lines after the prompt
    for entry in "C-c 130 1" "TERM 143 1" "KILL 137 0"; do
        read -r how status lines <<<"$entry"
        row="$how at the prompt"
        before="$failures"
        open_terminal
        type_run
        if shows "password for $user:" 120; then
            start="$(now)"
            if [ "$how" = C-c ]; then
                terminal send-keys -t desk C-c
            else
                kill -"$how" "$(run_script_pid)"
            fi
            while :; do
                left="$(pgrep -a -f 'sudo|keeper.sh|unshare' | grep -v -e "$0" -e tmux -e pgrep)"
                [ -n "$left" ] && [ "$(($(now) - start))" -lt 3000000 ] || break
                sleep 0.1
            done
            [ -z "$left" ] || fail "$row: left after three seconds: $left"
            shows "run ended: $status" 30 ||
                fail "$row: $(screen | grep "run ended" || echo "no end")"
            own="$(screen | sed -n "/password for $user:/,\$p" | grep -- "==> ")"
            [ "$(grep -c . <<<"$own")" -eq "$lines" ] || fail "$row: the run's lines: $own"
            [ "$lines" -eq 0 ] ||
                grep -q "==> stopped at sudo's prompt, before the run started anything" <<<"$own" ||
                fail "$row: no line that the run started nothing: $own"
            type_line "stty -a | grep -o -- ' -\\?echo ' | head -n 1 | sed 's/^/terminal:/'"
            shows "terminal: echo" 10 ||
                fail "$row: the next line typed did not reach the shell with echo on:" \
                    "$(screen | grep terminal:)"
        else
            fail "$row: sudo did not ask the password"
        fi
        check_nothing_left ""
        show_when_failed "$before"
        close_terminal
    done
}

# A run within sudo's ticket of the terminal: sudo asks no password, and no line says it does.
ticket_row() {
    row="within sudo's ticket"
    local before="$failures"
    open_terminal
    type_line "sudo -v && echo \"ticket: \$((6 * 7))\""
    answer_prompt 60 || fail "$row: sudo -v did not ask the password"
    shows "ticket: 42" 30 || fail "$row: sudo -v gave no ticket"
    type_run
    if serving; then
        screen | grep -q "sudo asks your password" &&
            fail "$row: the run says that sudo asks the password"
        [ "$(prompts)" -eq 1 ] || fail "$row: sudo asked $(prompts) times"
        check_card 70000010
        check_ctrl_c "$(rig_folder)"
    fi
    type_line "sudo -K"
    show_when_failed "$before"
    close_terminal
}

# Ctrl-C where the terminal's shell hands SIGINT ignored to what it starts, as a program that
# starts a shell may: the run ends with 130 and its last line names the service, which takes
# SIGINT whatever it inherited.
ignored_interrupt_row() {
    row="Ctrl-C, SIGINT ignored where the shell was started"
    local before="$failures"
    open_terminal "env --ignore-signal=INT bash --norc --noprofile -i"
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if serving; then
        check_ctrl_c "$(rig_folder)"
        screen | grep -- "==> " | tail -n 1 | grep -q "==> stopped the service, " ||
            fail "$row: the last line is $(screen | grep -- "==> " | tail -n 1)"
    fi
    show_when_failed "$before"
    close_terminal
}

# Ctrl-C while the root process installs a package: the run says that the install goes on as root
# to its end and waits for it; when the run has ended, nothing of the install or of its root
# process runs. apt's one package source, on the loopback, takes connections and never answers: it
# holds the install up for apt's time-out, longer than the run's wait for a root process in another
# step, and the install fetches nothing.
install_row() {
    row="Ctrl-C during the install"
    local before="$failures" source ended left
    overlay /var/lib/apt
    overlay /var/cache/apt
    cp /var/lib/dpkg/status "$work/dpkg-status"
    awk -v RS= -v ORS='\n\n' '$0 !~ "^Package: xauth\n"' "$work/dpkg-status" >/var/lib/dpkg/status
    node -e 'require("net").createServer(() => {}).listen(35980, "127.0.0.1")' &
    source=$!
    mkdir /etc/apt/atm-held.d
    echo "deb http://127.0.0.1:35980/ held main" >/etc/apt/atm-held.list
    printf '%s\n' 'Dir::Etc::SourceList "atm-held.list";' 'Dir::Etc::SourceParts "atm-held.d";' \
        'Acquire::http::Timeout "40";' 'Acquire::Retries "0";' >/etc/apt/apt.conf.d/99atm-held
    open_terminal
    type_run
    answer_prompt 120 || fail "$row: sudo did not ask the password"
    if shows "installing xauth" 120; then
        terminal send-keys -t desk C-c
        shows "==> the install of xauth goes on as root to its end" 10 ||
            fail "$row: no line that the install goes on"
        for _ in $(seq 1200); do
            ended="$(screen | grep "^run ended: [0-9]")" && break
            sleep 0.1
        done
        left="$(pgrep -a -f 'keeper.sh|apt-get|dpkg|sudo' | grep -v -e "$0" -e tmux -e pgrep)"
        [ -z "$left" ] || fail "$row: left running when the run ended: $left"
        [ "$ended" = "run ended: 130" ] || fail "$row: ${ended:-no end}"
        ! screen | grep -q "has died unexpectedly" ||
            fail "$row: Ctrl-C reached the install: $(screen | grep "has died unexpectedly")"
    else
        fail "$row: no install"
    fi
    check_nothing_left ""
    show_when_failed "$before"
    close_terminal
    kill "$source"
    rm -rf /etc/apt/atm-held.list /etc/apt/atm-held.d /etc/apt/apt.conf.d/99atm-held
    cp "$work/dpkg-status" /var/lib/dpkg/status
    umount /var/cache/apt /var/lib/apt
}

hold_low_ids
set_up
for rows in password_row prompt_row every_time_row closed_row no_terminal_row test_script_row no_password_row \
    groupmate_row others_leftovers_row quick_stop_row prompt_stop_row ticket_row ignored_interrupt_row \
    install_row root_row; do
    before="$failures"
    "$rows"
    [ "$failures" -ne "$before" ] || echo "ok: $rows"
done
close_terminal
[ "${#placeholders[@]}" -eq 0 ] || kill "${placeholders[@]}" 2>/dev/null
[ "$failures" -eq 0 ]
