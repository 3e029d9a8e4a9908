# Source checks of scripts/test: formatting and clang-tidy. Source it; do not run it.

# The project's C++ sources, as git knows them.
project_sources() {
    git -C "$ROOT" ls-files -- '*.cpp' '*.h'
}

# Fails when a source is not formatted as .clang-format says.
check_format() {
    log "checking the format (clang-format)"
    project_sources | (cd "$ROOT" && xargs clang-format --dry-run --Werror)
}

# Runs clang-tidy with the project's .clang-tidy over the sources of the program, its tools and
# benchmarks that the build compiles (the preset's compile_commands.json); any finding fails. The
# tests are left out to keep CI's time: they are the dearest to check (the test framework's
# headers) and .clang-tidy reports nothing in their headers.
check_tidy() {
    local preset="$1"
    log "checking the sources (clang-tidy)"
    local output
    output="$(mktemp)"
    if ! run-clang-tidy -quiet -j "$(nproc)" -p "$ROOT/build/$preset" \
        "^$ROOT/(?!platform/[a-z]+/tests/)(platform|core|service|transaction|ui|resources|tools|bench)/" >"$output" 2>&1 ||
        grep -q -E '(warning|error): ' "$output"; then
        grep -E -A4 '(warning|error): ' "$output" | head -n 200
        rm -f "$output"
        log "clang-tidy has findings"
        return 1
    fi
    rm -f "$output"
}
