#!/usr/bin/env bash
# The scripts' wait for a rig's card (card_rig_wait_for_card) on pcscd's log, however pcscd sees
# the card arrive. Rows: the card comes after pcscd's first look at the reader; the card is in the
# reader at that first look (each listen() of pcscd returns three seconds late, under strace: the
# simulator connects to the vpcd driver's socket meanwhile, which the kernel completes, and pcscd
# looks at the reader afterwards). Another process named pcscd beside the test's (the machine's,
# where the test runs without a rig) is left as it is. The rig (tests/support/rig-run.sh --bare)
# gives the test a network and /run/pcscd of its own.
set -uo pipefail
root="$1"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
cardsim="$root/build/default/tools/cardsim/cardsim"
work="$(mktemp -d)"
pcscd=""
card=""
other=""
trap 'kill "$card" $other 2>/dev/null; signal_pcscd CONT; signal_pcscd TERM; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "$row: $*"
    failures=$((failures + 1))
}

# Starts pcscd with the project's readers, after the command $2 if given; its log is $1. It
# writes its own process id to the file pcscd.pid first (sudo and strace stand between).
start_pcscd() {
    local -a before=()
    [ -z "${2:-}" ] || read -r -a before <<<"$2"
    rm -f "$work/pcscd.pid"
    "${CARD_RIG_SUDO[@]}" "${before[@]}" sh -c 'echo "$$" >"$0" && exec "$@"' "$work/pcscd.pid" \
        pcscd --foreground --info --config "$CARD_RIG_READERS" </dev/null >"$1" 2>&1 &
    pcscd=$!
}

# Sends the test's pcscd the signal $1, by its id: another pcscd may run beside it (the machine's,
# without a rig), and it may be root's.
signal_pcscd() {
    local pid
    pid="$(cat "$work/pcscd.pid" 2>/dev/null)" || return 0
    card_rig_root kill -"$1" "$pid" 2>/dev/null
}

# Starts the card simulator; it ends at the end of its input, a pipe that stays open.
start_card() {
    mkfifo "$work/$row.ctl"
    "$cardsim" --port "$CARD_RIG_PORT" --profile postal <>"$work/$row.ctl" \
        >"$work/$row.cardsim.log" 2>&1 &
    card=$!
    card_rig_wait_for "$work/$row.cardsim.log" 100 inserted || fail "the simulator did not connect"
}

after_first_look() {
    start_pcscd "$1"
    card_rig_wait_for "$1" 100 "daemon ready" || fail "pcscd did not start"
    start_card
}

before_first_look() {
    start_pcscd "$1" "strace -f -qq -o /dev/null -e trace=listen -e inject=listen:delay_exit=3000000"
    card_rig_wait_for "$1" 100 "Waiting for virtual ICC on port $CARD_RIG_PORT" ||
        fail "pcscd did not wait for the card"
    start_card
}

# Another pcscd beside the test's, as the machine's may be without a rig; it is left as it is.
cp "$(command -v sleep)" "$work/pcscd"
"$work/pcscd" 600 &
other=$!

# row: how the card comes
rows=(after_first_look before_first_look)
for row in "${rows[@]}"; do
    log_file="$work/$row.pcscd.log"
    "$row" "$log_file"
    card_rig_wait_for_card "$log_file" 100 || fail "the wait did not see the card: $(cat "$log_file")"
    # The row is what it says: pcscd saw the card come, or found it there.
    inserted="$(grep -c "Card inserted into" "$log_file")"
    [ "$inserted" -eq "$([ "$row" = after_first_look ] && echo 1 || echo 0)" ] ||
        fail "pcscd logged $inserted \"Card inserted into\" lines"
    kill "$card" 2>/dev/null
    wait "$card" 2>/dev/null
    signal_pcscd TERM
    wait "$pcscd" 2>/dev/null
    card="" pcscd=""
    rm -f "$work/pcscd.pid"
done
row="the other pcscd"
kill "$other" 2>/dev/null || fail "it was signalled"
other=""
[ "$failures" -eq 0 ]
