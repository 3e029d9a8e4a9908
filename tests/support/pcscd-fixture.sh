#!/usr/bin/env bash
# The ctest fixture "pcscd": starts (start) or stops (stop) the pcscd of the tests, with the
# project's virtual readers, keeping its state in the folder $2. When it cannot start one, the
# tests that need it skip with the reason, except under CI, where that is a failure.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/scripts/lib/card_rig.sh"

action="$1"
state="$2"
case "$action" in
    start)
        if start_pcscd "$state"; then
            echo "pcscd started with the readers of $CARD_RIG_READERS"
            exit 0
        fi
        echo "no pcscd for the tests: $(cat "$state/unavailable")"
        [ "${CI:-}" = "true" ] && exit 1
        exit 0
        ;;
    stop)
        stop_pcscd "$state"
        exit 0
        ;;
    *)
        echo "usage: $0 start|stop STATE_DIR" >&2
        exit 2
        ;;
esac
