#!/usr/bin/env bash
# The last line of scripts/test from the tests that did not run: a real ctest run of a small
# project of the test's own (gtest skips with a message, one without, one over two lines, a reason
# with XML's special characters, the same reason in two tests' own temporary folders, a script
# that skips with the skip return code; a passing test and a passing script that print "skipped:"
# lines), and the package test's log with and without its skip line; under CI alike.
# Usage: SkipSummaryTest.sh SOURCE_TREE CMAKE CTEST
set -uo pipefail
root="$1"
cmake="$2"
ctest="$3"
source "$root/scripts/lib/common.sh"
source "$root/scripts/lib/test_summary.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(skips CXX)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(skips skips.cpp)
target_link_libraries(skips GTest::gtest GTest::gtest_main)
gtest_discover_tests(skips)
add_test(NAME script_skips COMMAND sh -c "echo 'skipped: no namespace of its own'; exit 77")
set_tests_properties(script_skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME script_passes COMMAND sh -c "echo 'skipped: a case of its own'; exit 0")
PROJECT
cat >"$work/project/skips.cpp" <<'SOURCE'
#include <gtest/gtest.h>

#include <cstdio>

class Rig : public ::testing::Test {
protected:
    void SetUp() override { GTEST_SKIP() << "the rig's pcscd is not running"; }
};
TEST_F(Rig, First) {}
TEST_F(Rig, Second) {}
TEST(Skips, InAFolderOfItsOwn) {
    GTEST_SKIP() << "pcscd did not start; see /b/card-rig/rig.Ab12Cd/pcscd.log";
}
TEST(Skips, InAnotherFolder) {
    GTEST_SKIP() << "pcscd did not start; see /b/card-rig/rig.zY98xW/pcscd.log";
}
TEST(Skips, OverTwoLines) { GTEST_SKIP() << "the first line\nthe second line"; }
TEST(Skips, WithoutAMessage) { GTEST_SKIP(); }
TEST(Skips, SpecialCharacters) { GTEST_SKIP() << "needs <root> & \"sudo\""; }
TEST(Runs, Passes) { std::puts("skipped: a case of its own"); }
SOURCE
if ! "$cmake" -S "$work/project" -B "$work/build" -G Ninja >"$work/build.log" 2>&1 ||
    ! "$cmake" --build "$work/build" >>"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "the project does not build"
    exit 1
fi
"$ctest" --test-dir "$work/build" --parallel 4 --output-junit "$work/results.xml" \
    >"$work/ctest.log" 2>&1 || { cat "$work/ctest.log"; echo "ctest failed"; exit 1; }

printf '%s\n' "skipped: the package test, over this machine's installation: the package" \
    "  The package test installs and purges atm-companion and puts" >"$work/package-skipped.log"
echo "the package installs, serves GetAPIVersion over HTTPS, stops and purges cleanly" \
    >"$work/package-ran.log"

# By count, the most first, then in the order of their characters.
ctest_reasons="pcscd did not start; see /b/card-rig/rig.*/pcscd.log (2);"
ctest_reasons+=" the rig's pcscd is not running (2); needs <root> & \"sudo\" (1);"
ctest_reasons+=" no namespace of its own (1); no reason given (1); the first line (1)"
package_reason="the package test, over this machine's installation: the package (1)"
passed="all the other tests passed"
# row: CI | what was noted (ctest's report, the package test's log) | the line expected
rows=(
    "|results.xml package-skipped.log|9 tests skipped: $ctest_reasons; $package_reason; $passed"
    "|results.xml package-ran.log|8 tests skipped: $ctest_reasons; $passed"
    "|package-skipped.log|1 test skipped: $package_reason; $passed"
    "|package-ran.log|all tests passed"
    "true|results.xml package-skipped.log|9 tests skipped: $ctest_reasons; $package_reason; $passed"
    "true|package-ran.log|all tests passed"
)
for row in "${rows[@]}"; do
    IFS='|' read -r ci noted expected <<<"$row"
    TEST_SKIPS=()
    for file in $noted; do
        case "$file" in
            *.xml) note_ctest_skips "$work/$file" ;;
            *) note_package_skip "$work/$file" ;;
        esac
    done
    outcome="$(CI="$ci" tests_outcome)"
    if [ "$outcome" != "$expected" ]; then
        fail "CI=${ci:-(unset)}, $noted: said \"$outcome\""
        echo "  expected \"$expected\""
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures row(s) failed"; exit 1; }
echo "the last line counts the tests that did not run by reason"
