# Sourced by the shell tests: a test that cannot make what it needs skips, saying why, with the
# status its CTest entry names as a skip (77); under CI it fails.
unavailable() {
    if [ "${CI:-}" = true ]; then
        echo "FAILED: $*" >&2
        exit 1
    fi
    echo "skipped: $*"
    exit 77
}
