# The tests that did not run, for the last line of scripts/test: the reason each gave, gathered in
# TEST_SKIPS from ctest's JUnit reports and the package test's log, and counted by reason.
# Source it after common.sh.

TEST_SKIPS=()

# The output of each test that did not run in ctest's JUnit report $1 (ctest --output-junit),
# XML's escapes undone, each ended by a NUL. The report escapes "<" in outputs, so a tag is a tag.
junit_skipped_outputs() {
    awk '
        /<testcase / { skipped = $0 ~ /status="notrun"/; output = "" }
        skipped && /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
        inside {
            ended = sub(/<\/system-out>.*/, "")
            output = output $0 "\n"
            if (ended) inside = 0
            next
        }
        skipped && /<\/testcase>/ { printf "%s%c", output, 0; skipped = 0 }
    ' "$1" | sed -e 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g'
}

# The reason a test that did not run gave, from its output (the standard input): the message of a
# gtest skip (the line after "FILE:LINE: Skipped") or a "skipped: REASON" line, whichever comes
# first. Temporary folders (NAME.XXXXXX, as mktemp makes them) are written NAME.*, so that a reason
# that names each test's own folder counts once.
skip_reason() {
    local reason
    reason="$(awk 'take { print; exit }
                   /:[0-9]+: Skipped$/ { take = 1; next }
                   /^skipped: / { print substr($0, 10); exit }')"
    [ -n "$reason" ] || reason="no reason given"
    sed -E 's#(/[[:alnum:]_-]+\.)[[:alnum:]]{6}/#\1*/#g' <<<"$reason"
}

# Adds the reason of each test that did not run in ctest's JUnit report $1 to TEST_SKIPS.
note_ctest_skips() {
    local output
    while IFS= read -r -d '' output; do
        TEST_SKIPS+=("$(skip_reason <<<"$output")")
    done < <(junit_skipped_outputs "$1")
}

# Adds the reason of the package test to TEST_SKIPS when its log $1 says it skipped.
note_package_skip() {
    grep -q '^skipped: ' "$1" || return 0
    TEST_SKIPS+=("$(skip_reason <"$1")")
}

# The last line of a run whose tests passed: how many of them did not run (TEST_SKIPS), by reason,
# the most first; "all tests passed" only when every test ran, under CI too.
tests_outcome() {
    local count="${#TEST_SKIPS[@]}" noun=tests
    if [ "$count" -eq 0 ]; then
        echo "all tests passed"
        return
    fi
    [ "$count" -ne 1 ] || noun="test"
    printf '%s\n' "${TEST_SKIPS[@]}" | LC_ALL=C sort | uniq -c | LC_ALL=C sort -s -k1,1nr |
        awk -v head="$count $noun skipped: " '
            {
                count = $1
                sub(/^ *[0-9]+ /, "")
                line = line (NR > 1 ? "; " : "") $0 " (" count ")"
            }
            END { print head line "; all the other tests passed" }'
}
