# Checks the tests of scripts/run share. Source it after card_rig.sh, with root (the checkout) set
# and a function fail that counts a failure.

# One request to the service the run started, trusting its development authority.
post() {
    curl -s --cacert "$root/build/default/service/cacert.pem" --data "$1" https://127.0.0.1:39021/
}

# The service answers the card sequence with the card of issuer $1.
check_card() {
    local issuer="$1" n reply
    local requests=("ConnectReader" "ConnectCard||$CARD_RIG_READER" "IssuerId")
    local replies=("ConnectReader||0" "ConnectCard||0" "IssuerId||0||$issuer")
    for n in "${!requests[@]}"; do
        reply="$(post "${requests[n]}")"
        [ "$reply" = "${replies[n]}" ] || fail "the service answers ${requests[n]} with $reply"
    done
    post "DisConnectCard||1" >/dev/null
}

# A pcscd with the machine's configuration, as a desktop starts it, in the test's network and
# /run/pcscd: once it is ready it has no virtual reader and no vpcd port (35963, 35964) listens.
# Its log goes to the file $1.
check_machine_configuration() {
    local pcscd_log="$1" pid listening
    "${CARD_RIG_SUDO[@]}" pcscd --foreground --info </dev/null >"$pcscd_log" 2>&1 &
    pid=$!
    card_rig_wait_for "$pcscd_log" 100 "daemon ready" ||
        fail "pcscd did not start: $(tail -n 3 "$pcscd_log")"
    grep -q "Virtual PCD" "$pcscd_log" &&
        fail "pcscd has the virtual reader: $(grep "Virtual PCD" "$pcscd_log" | head -n 1)"
    # Local addresses of listening sockets, port in hexadecimal: 8C7B and 8C7C.
    listening="$(awk '$4 == "0A" { print $2 }' /proc/net/tcp /proc/net/tcp6 |
        grep -iE ':8C7[BC]$' | tr '\n' ' ')"
    [ -z "$listening" ] || fail "a vpcd port listens: $listening"
    card_rig_root kill "$pid"
    wait "$pid"
}
