#!/usr/bin/env bash
# The run's root process (scripts/lib/keeper.sh) and the one line it takes, "card". Rows: the line
# in pieces across the keeper's one-second read time-outs, as a loaded machine can make it: the
# demo card, no /run/pcscd made on the /run outside its rig, and the rig's folder gone once the
# keeper's input ends; the line with a NUL byte in it, and a line that goes on past the word:
# refused, with no rig. The keeper runs as root in a mount namespace of the test's own, over
# overlays of /etc and dpkg's database (its first step sets the vpcd entry aside) and a /run of
# its own without /run/pcscd, so that the machine's stay as they are.
set -uo pipefail
root="$(realpath -e "$1")"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/card_rig.sh"
source "$root/tests/support/unavailable.sh"

# As root, in a mount namespace of its own, on a scratch folder that the test's user removes.
if [ "${2:-}" != --inside ]; then
    card_rig_has_root || unavailable "the test needs root or sudo without a password"
    scratch="$(mktemp -d)"
    "${CARD_RIG_SUDO[@]}" unshare --mount --propagation private -- \
        bash "$0" "$root" --inside "$scratch" "$(id -u)" "$(id -g)"
    status=$?
    rmdir "$scratch"
    exit "$status"
fi
scratch="$3" uid="$4" gid="$5"

failures=0
fail() {
    echo "$row: $*"
    failures=$((failures + 1))
}

mount -t tmpfs tmpfs "$scratch" || { echo "no tmpfs for the test"; exit 1; }
for folder in /etc /var/lib/dpkg; do
    layer="$scratch/layers${folder//\//_}"
    mkdir -p "$layer/upper" "$layer/work"
    mount -t overlay overlay -o "lowerdir=$folder,upperdir=$layer/upper,workdir=$layer/work" \
        "$folder" || { echo "no overlay over $folder"; exit 1; }
done
mount -t tmpfs -o mode=0755 tmpfs /run || { echo "no /run of the test's own"; exit 1; }

# Starts the keeper for a run (a process of the test's), its pipes in the scratch folder, and
# waits for its first report.
start_keeper() {
    sleep 600 &
    run=$!
    rm -f "$scratch/in" "$scratch/out"
    mkfifo "$scratch/in" "$scratch/out"
    "$root/scripts/lib/keeper.sh" "$run" "$uid" "$gid" "$root/build/default/tools/cardsim/cardsim" \
        bank <"$scratch/in" >"$scratch/out" 2>"$scratch/err" &
    keeper=$!
    exec {to}>"$scratch/in" {from}<"$scratch/out"
    report=""
    read -r -t 60 report <&"$from"
    [ "$report" = ready ] && return 0
    fail "the keeper's first report: ${report:-none}: $(cat "$scratch/err")"
    return 1
}

# Ends the keeper's input and its run, and waits for the keeper.
end_keeper() {
    exec {to}>&- {from}<&-
    kill "$run" 2>/dev/null
    wait "$keeper"
    wait "$run" 2>/dev/null
}

# The keeper's answer to what was sent: its next report, within the seconds $1.
answer() {
    report=""
    read -r -t "$1" report <&"$from"
}

in_pieces() {
    printf ca >&"$to"
    sleep 1.5
    printf 'rd\n' >&"$to"
    answer 120
    local folder
    case "$report" in
        card\ /run/atm-companion.*) folder="${report#card }" folder="${folder%% *}" ;;
        *) fail "the answer: ${report:-none}" ;;
    esac
    [ ! -e "$PCSCD_RUN_DIR" ] || fail "$PCSCD_RUN_DIR was made outside the rig"
    end_keeper
    [ -z "${folder:-}" ] || [ ! -e "$folder" ] || fail "the rig's folder $folder is left"
}

with_nul() {
    printf 'ca\0rd\n' >&"$to"
    refused
}

past_the_word() {
    printf cardcard >&"$to"
    refused
}

# The line is refused, without a rig.
refused() {
    answer 30
    [[ "$report" == "no card: "* ]] || fail "the answer: ${report:-none within 30 seconds}"
    local made
    made="$(find /run -maxdepth 1 -name 'atm-companion.*')"
    [ -z "$made" ] || fail "a rig's folder was made: $made"
    end_keeper
}

# row: what the keeper is sent
for row in in_pieces with_nul past_the_word; do
    if start_keeper; then "$row"; else end_keeper; fi
done
[ "$failures" -eq 0 ]
