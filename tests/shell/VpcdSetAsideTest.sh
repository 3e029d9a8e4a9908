#!/usr/bin/env bash
# The vpcd package's reader entry set aside as scripts/run and scripts/test do it (their root step,
# scripts/lib/machine-setup.sh), on copies of the machine's /etc and dpkg database: each row runs
# as root in a mount namespace of its own over overlays of them, so the machine's own stay as
# they are. After it, a pcscd started with the machine's configuration, as a desktop starts it, has
# no virtual reader and opens no port of the vpcd driver. Rows: the package's entry as installed,
# an entry an earlier version set aside in /etc/reader.conf.d under another name, and one already
# set aside. Run as a user, it takes root through sudo without a password.
set -uo pipefail
root="$(realpath -e "$1")"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
source "$root/scripts/lib/vpcd_entry.sh"
source "$root/tests/shell/run_checks.sh"
log() { :; }

failures=0
fail() {
    echo "$row: $*"
    failures=$((failures + 1))
}

# Lays an overlay over each of the folders named, its changes in the folder $1.
overlay() {
    local scratch="$1" folder layer
    shift
    for folder in "$@"; do
        layer="$scratch/layers${folder//\//_}"
        mkdir -p "$layer/upper" "$layer/work"
        mount -t overlay overlay \
            -o "lowerdir=$folder,upperdir=$layer/upper,workdir=$layer/work" "$folder" || return 1
    done
}

# The package's own state, the entry in /etc/reader.conf.d and no diversion of it.
as_installed() {
    [ "$(vpcd_entry_target)" = "$VPCD_ENTRY" ] ||
        dpkg-divert --local --rename --remove "$VPCD_ENTRY" >/dev/null
}

as_set_aside_before() {
    as_installed &&
        dpkg-divert --local --rename --divert "$VPCD_SET_ASIDE_BEFORE" --add "$VPCD_ENTRY" >/dev/null
}

as_set_aside() {
    as_installed && set_aside_vpcd_entry
}

# As root, in a mount namespace of its own: the row's machine, the root step, the checks.
run_row() {
    local scratch others left
    scratch="$(mktemp -d)"
    mount -t tmpfs tmpfs "$scratch" && overlay "$scratch" /etc /var/lib/dpkg ||
        { fail "no overlays for the machine's folders"; return 1; }
    "$row" || { fail "the machine cannot be made so"; return 1; }
    others="$(find /etc/reader.conf.d -mindepth 1 ! -name 'vpcd*' -exec sha256sum {} + | sort)"
    "$root/scripts/lib/machine-setup.sh" || fail "the root step failed"
    [ "$(vpcd_entry_target)" = "$VPCD_SET_ASIDE" ] ||
        fail "the entry is diverted to $(vpcd_entry_target)"
    [ -f "$VPCD_SET_ASIDE" ] || fail "$VPCD_SET_ASIDE is not there"
    left="$(find /etc/reader.conf.d -mindepth 1 -name 'vpcd*')"
    [ -z "$left" ] || fail "left in /etc/reader.conf.d: $left"
    [ "$(find /etc/reader.conf.d -mindepth 1 ! -name 'vpcd*' -exec sha256sum {} + | sort)" = \
        "$others" ] || fail "another entry of /etc/reader.conf.d was changed"
    vpcd_entry_in_folder && fail "the scripts still find the entry in the folder"
    check_machine_configuration "$scratch/pcscd.log"
    [ "$failures" -eq 0 ]
}

if [ "${2:-}" = --row ]; then
    row="$3"
    run_row
    exit
fi

if ! [ -e "$VPCD_ENTRY" ] && [ "$(vpcd_entry_target)" = "$VPCD_ENTRY" ]; then
    echo "the vpcd package's entry $VPCD_ENTRY is not on this machine"
    exit 1
fi
card_rig_has_root || { echo "the test needs root or sudo without a password"; exit 1; }

# row: how the machine is before
rows=(as_installed as_set_aside_before as_set_aside)
for row in "${rows[@]}"; do
    card_rig_root unshare --mount --propagation private -- bash "$0" "$root" --row "$row" ||
        failures=$((failures + 1))
done
[ "$failures" -eq 0 ]
