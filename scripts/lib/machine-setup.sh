#!/usr/bin/env bash
# As root: installs the Debian packages named, and sets the vpcd package's entry aside first,
# before the package unpacks when it is among them (scripts/lib/vpcd_entry.sh). Without packages
# it sets an entry already there aside.
# usage: machine-setup.sh [PACKAGE...]
set -euo pipefail
# Root through su may come with the search path of a user.
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/lib/vpcd_entry.sh"

if [[ " $* " == *" $VPCD_PACKAGE "* ]] || vpcd_entry_in_folder; then
    set_aside_vpcd_entry || {
        log "could not set $VPCD_ENTRY aside"
        exit 1
    }
fi
[ "$#" -gt 0 ] || exit 0
log "installing $*"
DEBIAN_FRONTEND=noninteractive apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
