#!/usr/bin/env bash
# The vpcd package's reader entry set aside as scripts/run and scripts/test do it, on copies of
# the machine's /etc and dpkg database (overlays in the rig's mount namespace: the machine's own
# stay as they are). After it, a pcscd started with the machine's configuration, as a desktop
# starts it, has no virtual reader and opens no port of the vpcd driver. Rows: the package's
# entry as installed, an entry an earlier version set aside in /etc/reader.conf.d under another
# name, and one already set aside.
set -uo pipefail
root="$1"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
log() { :; }

if ! [ -e "$VPCD_ENTRY" ] && [ "$(dpkg-divert --truename "$VPCD_ENTRY")" = "$VPCD_ENTRY" ]; then
    echo "the vpcd package's entry $VPCD_ENTRY is not on this machine"
    exit 1
fi
work="$(mktemp -d)"
trap 'card_rig_root umount /var/lib/dpkg /etc 2>/dev/null; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

# Lays a fresh overlay over each of the folders named, its changes kept in the test's folder.
overlay() {
    local folder name
    for folder in "$@"; do
        card_rig_root umount "$folder" 2>/dev/null
        name="$(basename "$folder")"
        rm -rf "${work:?}/$name"
        mkdir -p "$work/$name/upper" "$work/$name/work"
        card_rig_root mount -t overlay overlay \
            -o "lowerdir=$folder,upperdir=$work/$name/upper,workdir=$work/$name/work" "$folder" ||
            return 1
    done
}

# The package's own state, the entry in /etc/reader.conf.d and no diversion of it.
as_installed() {
    [ "$(dpkg-divert --truename "$VPCD_ENTRY")" = "$VPCD_ENTRY" ] ||
        card_rig_root dpkg-divert --local --rename --remove "$VPCD_ENTRY" >/dev/null
}

as_set_aside_before() {
    as_installed && card_rig_root dpkg-divert --local --rename --divert "$VPCD_SET_ASIDE_BEFORE" --add "$VPCD_ENTRY" >/dev/null
}

as_set_aside() {
    as_installed && set_aside_system_vpcd_reader
}

# A pcscd with the machine's configuration, in the rig's network and /run/pcscd: its log and
# whether a vpcd port (35963, 35964) listens once it is ready.
check_machine_pcscd() {
    local row="$1" pcscd_log="$work/$1.pcscd.log" pid listening
    "${CARD_RIG_SUDO[@]}" pcscd --foreground --info </dev/null >"$pcscd_log" 2>&1 &
    pid=$!
    card_rig_wait_for "$pcscd_log" 100 "daemon ready" || fail "$row: pcscd did not start:" \
        "$(tail -n 3 "$pcscd_log")"
    grep -q "Virtual PCD" "$pcscd_log" && fail "$row: pcscd has the virtual reader:" \
        "$(grep "Virtual PCD" "$pcscd_log" | head -n 1)"
    # Local addresses of listening sockets, port in hexadecimal: 8C7B and 8C7C.
    listening="$(awk '$4 == "0A" { print $2 }' /proc/net/tcp /proc/net/tcp6 | grep -iE ':8C7[BC]$' | tr '\n' ' ')"
    [ -z "$listening" ] || fail "$row: a vpcd port listens: $listening"
    card_rig_root kill "$pid"
    wait "$pid"
}

# row: how the machine is before
rows=(as_installed as_set_aside_before as_set_aside)
for row in "${rows[@]}"; do
    overlay /etc /var/lib/dpkg || { fail "no overlays for the machine's folders"; break; }
    "$row" || { fail "$row: the machine cannot be made so"; continue; }
    others="$(find /etc/reader.conf.d -mindepth 1 ! -name 'vpcd*' -exec sha256sum {} + | sort)"
    set_aside_system_vpcd_reader
    [ "$(dpkg-divert --truename "$VPCD_ENTRY")" = "$VPCD_SET_ASIDE" ] ||
        fail "$row: the entry is diverted to $(dpkg-divert --truename "$VPCD_ENTRY")"
    [ -f "$VPCD_SET_ASIDE" ] || fail "$row: $VPCD_SET_ASIDE is not there"
    left="$(find /etc/reader.conf.d -mindepth 1 -name 'vpcd*')"
    [ -z "$left" ] || fail "$row: left in /etc/reader.conf.d: $left"
    [ "$(find /etc/reader.conf.d -mindepth 1 ! -name 'vpcd*' -exec sha256sum {} + | sort)" = \
        "$others" ] || fail "$row: another entry of /etc/reader.conf.d was changed"
    check_machine_pcscd "$row"
done
[ "$failures" -eq 0 ]
