#!/usr/bin/env bash
# How scripts/run tells that a service already serves its desktop session (scripts/lib/session.sh):
# only when an atm-companion of the run's own user holds the session's lock file. Each row, in a
# mount and process namespace of the test's own, gives the user (a plain numeric id) a fresh
# session (a tmpfs, as XDG_RUNTIME_DIR is) and a fresh /tmp, and asks as that user. A service is a
# copy of flock(1) named atm-companion, which takes the lock as the service does (the built service
# is run_script's). Rows:
# - another user's lock on a tmpfs of its own, with the inode number of this session's, held by
#   that user's atm-companion: no refusal;
# - this user's service of another session (another tmpfs), with the same inode number: none;
# - this session's lock held by flock(1) as this user, or by root's atm-companion: none;
# - without XDG_RUNTIME_DIR: another user's file in /tmp with this user's name, held by that
#   user's atm-companion or by this user's, or that user's link there to this user's held lock:
#   none;
# - this session's lock, or this user's own one in /tmp, held by this user's service: refusal.
# Needs root or sudo without a password; without, it skips (under CI it fails).
set -uo pipefail
root="$1"

source "$root/tests/support/unavailable.sh"

if [ "${2:-}" != --inside ]; then
    if [ "$(id -u)" -eq 0 ]; then
        as=()
    elif sudo -n true 2>/dev/null; then
        as=(sudo -n --preserve-env)
    else
        unavailable "a private mount namespace needs root or sudo without a password"
    fi
    namespace=("${as[@]}" unshare --mount --propagation private --pid --fork --kill-child
        --mount-proc --)
    "${namespace[@]}" true 2>/dev/null || unavailable "no private mount namespace (unshare failed)"
    exec "${namespace[@]}" bash "$0" "$root" --inside
fi

# Inside the namespace, as root; what it mounts and starts ends with it.
failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

# The first id from $1 on that names no user and no group.
free_id() {
    local id="$1"
    while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; do
        id=$((id + 1))
    done
    echo "$id"
}
user="$(free_id 47000)"
other="$(free_id $((user + 1)))"
lock=POSTKESTRLRUNNING.lock
tmp_lock="/tmp/POSTKESTRLRUNNING-$user.lock"

# The scripts and the stand-in service in a private /run, where the sessions go too.
flock_program="$(command -v flock)" || { echo "no flock"; exit 1; }
mount -t tmpfs -o mode=0755 tmpfs /run || exit 1
lib=/run/session-test/lib
service=/run/session-test/bin/atm-companion
mkdir -p "$lib" "${service%/*}" /run/user || exit 1
cp "$root/scripts/lib/common.sh" "$root/scripts/lib/session.sh" "$lib/" || exit 1
cp "$flock_program" "$service" || exit 1
chmod -R a+rX /run/session-test

# Runs a command as the user id $1, with no groups.
as() {
    local id="$1"
    shift
    setpriv --reuid="$id" --regid="$id" --clear-groups -- "$@"
}

# Mounts a fresh session folder of user $1 at /run/user/$2 (a tmpfs, as XDG_RUNTIME_DIR is).
session() {
    mkdir -p "/run/user/$2"
    mount -t tmpfs -o "mode=0700,uid=$1,gid=$1" tmpfs "/run/user/$2"
}

# Makes the lock file $2 as user $1, as a service of its own that has ended leaves it.
made() {
    as "$1" sh -c 'umask 077 && : >"$1"' sh "$2"
}

# Starts the program $2 as user $1 holding an exclusive flock on the file $3 (made when missing);
# its id goes to $holder. Fails when the lock is not taken.
holders=()
hold() {
    local id="$1" program="$2" file="$3"
    setsid setpriv --reuid="$id" --regid="$id" --clear-groups -- "$program" "$file" sleep 600 \
        </dev/null &
    holder=$!
    holders+=("$holder")
    for _ in $(seq 100); do
        awk -v pid="$holder" '$2 == "FLOCK" && $5 == pid { found = 1 } END { exit !found }' \
            /proc/locks && return 0
        sleep 0.05
    done
    echo "set-up: $program as $id did not lock $file"
    return 1
}

# Succeeds when the files $1 and $2 have the same inode number, saying so when not.
same_inode() {
    [ "$(stat -c %i "$1")" = "$(stat -c %i "$2")" ] && return 0
    echo "set-up: $1 and $2 have other inode numbers"
    return 1
}

# The rows' set-ups. Each leaves in $served the id of the service that should be named, if any.
other_users_lock() {
    made "$user" "/run/user/$user/$lock" && session "$other" "$other" &&
        hold "$other" "$service" "/run/user/$other/$lock" &&
        same_inode "/run/user/$user/$lock" "/run/user/$other/$lock"
}
own_other_session() {
    made "$user" "/run/user/$user/$lock" && session "$user" "$user.second" &&
        hold "$user" "$service" "/run/user/$user.second/$lock" &&
        same_inode "/run/user/$user/$lock" "/run/user/$user.second/$lock"
}
held_by_flock() {
    hold "$user" "$flock_program" "/run/user/$user/$lock"
}
held_by_root() {
    made "$user" "/run/user/$user/$lock" && hold 0 "$service" "/run/user/$user/$lock"
}
tmp_their_file() {
    hold "$other" "$service" "$tmp_lock"
}
# The service would not lock it: the file is opened through a descriptor, past the sticky /tmp's
# ban on opening another user's file to create it.
tmp_their_file_held_here() {
    as "$other" sh -c 'umask 022 && : >"$1"' sh "$tmp_lock" &&
        hold "$user" "$service" /dev/fd/9 9<"$tmp_lock"
}
tmp_their_link() {
    as "$other" ln -s "/run/user/$user/$lock" "$tmp_lock" &&
        hold "$user" "$service" "/run/user/$user/$lock" &&
        same_inode "/run/user/$user/$lock" "$tmp_lock"
}
own_service() {
    hold "$user" "$service" "/run/user/$user/$lock" && served="$holder"
}
tmp_own_service() {
    hold "$user" "$service" "$tmp_lock" && served="$holder"
}

# Asks as the user, with XDG_RUNTIME_DIR $1 (unset when empty): what session_service_pid prints
# and its status, then what refuse_when_served says and its status.
ask() {
    local environment=(env -u XDG_RUNTIME_DIR)
    [ -z "$1" ] || environment+=("XDG_RUNTIME_DIR=$1")
    as "$user" "${environment[@]}" bash -c '
        source "$1/common.sh" && source "$1/session.sh" || exit 1
        pid="$(session_service_pid)"
        echo "found ${pid:-nothing} $?"
        refuse_when_served 2>&1
        echo "refused $?"' bash "$lib" 2>&1 | sed 's/\x1b\[[0-9;]*m//g'
}

# What ask prints when the service $1 serves the session, or nothing does ($1 empty).
expected() {
    if [ -z "$1" ]; then
        printf 'found nothing 1\nrefused 0\n'
        return
    fi
    printf 'found %s 0\n==> an atm-companion already serves this desktop session (process %s);' "$1" "$1"
    printf ' stop it first (its tray menu 關閉元件, or kill %s)\nrefused 1\n' "$1"
}

# Mounts of a row, undone at its end with its holders.
clean_row() {
    local pid
    for pid in "${holders[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    holders=()
    umount /run/user/* /tmp 2>/dev/null
    rmdir /run/user/* 2>/dev/null
}

# set-up, XDG_RUNTIME_DIR (session or none), what the row is
rows=(
    "other_users_lock|session|another user's lock, same inode number, held by its atm-companion"
    "own_other_session|session|this user's service of another session, same inode number"
    "held_by_flock|session|this session's lock held by flock(1)"
    "held_by_root|session|this session's lock held by root's atm-companion"
    "tmp_their_file|none|another user's file in /tmp, held by its atm-companion"
    "tmp_their_file_held_here|none|another user's file in /tmp, held by this user's atm-companion"
    "tmp_their_link|none|another user's link in /tmp to this user's held lock"
    "own_service|session|this session's lock held by this user's atm-companion"
    "tmp_own_service|none|this user's lock in /tmp held by this user's atm-companion"
)
for row in "${rows[@]}"; do
    IFS='|' read -r set_up runtime label <<<"$row"
    served=""
    mount -t tmpfs -o mode=1777 tmpfs /tmp && session "$user" "$user" || exit 1
    if "$set_up"; then
        [ "$runtime" = session ] && runtime="/run/user/$user" || runtime=""
        answer="$(ask "$runtime")"
        want="$(expected "$served")"
        [ "$answer" = "$want" ] || fail "$label: the run said"$'\n'"$answer"$'\n'"not"$'\n'"$want"
    else
        fail "$label: not set up"
    fi
    clean_row
done
[ "$failures" -eq 0 ]
