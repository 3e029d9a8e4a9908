#!/usr/bin/env bash
# The run's root process (scripts/lib/keeper.sh) reads its "card" line whole when the line comes
# in pieces across its one-second read time-outs, as a loaded machine can make it: it answers
# with the demo card, and its rig's folder is gone once its input ends.
set -uo pipefail
root="$1"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
source "$root/tests/support/unavailable.sh"
card_rig_has_root || unavailable "the test needs root or sudo without a password"
work="$(mktemp -d)"
sleep 600 &
run=$!
keeper=""
trap 'exec 3>&- 4<&-; kill "$run" 2>/dev/null; [ -z "$keeper" ] || wait "$keeper"; rm -rf "$work"' EXIT
mkfifo "$work/in" "$work/out"
card_rig_root "$root/scripts/lib/keeper.sh" "$run" "$(id -u)" "$(id -g)" \
    "$root/build/default/tools/cardsim/cardsim" bank <"$work/in" >"$work/out" 2>"$work/err" &
keeper=$!
exec 3>"$work/in" 4<"$work/out"

read -r -t 60 report <&4
[ "${report:-}" = ready ] || {
    echo "the keeper's first report: ${report:-none}"
    cat "$work/err"
    exit 1
}
printf ca >&3
sleep 1.5
printf 'rd\n' >&3
report=""
read -r -t 120 report <&4
case "$report" in
    card\ /run/atm-companion.*) folder="${report#card }" folder="${folder%% *}" ;;
    *)
        echo "the answer to a card line in two pieces: ${report:-none}"
        exit 1
        ;;
esac
exec 3>&-
wait "$keeper"
keeper=""
if [ -e "$folder" ]; then
    echo "the rig's folder $folder is left after the keeper's end"
    exit 1
fi
