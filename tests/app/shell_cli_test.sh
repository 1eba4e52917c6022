#!/usr/bin/env bash
# Runs the `shell` program as a user would and checks its exit codes and output.
set -u
shell="$1"
failures=0

# expect CODE PATTERN -- ARGS...: the run exits with CODE and its output matches PATTERN.
expect() {
    local code="$1" pattern="$2"
    shift 3
    local output status
    output=$("$shell" "$@" 2>&1)
    status=$?
    if [ "$status" -ne "$code" ] || ! grep -qE -- "$pattern" <<<"$output"; then
        echo "FAIL: shell $* exited $status (want $code); output:"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

expect 0 'intro finished' -- --clock simulated
expect 0 'scene "Vinheta" unloaded' -- --clock simulated
expect 0 'scene "Vinheta" loaded' -- --scene vinheta --clock simulated
expect 4 'time limit reached' -- --clock simulated --max-seconds 1
expect 2 'no scene "Nowhere"' -- --scene Nowhere
expect 2 'not expected' -- --no-such-option
expect 2 'clock' -- --clock sundial
expect 0 'Exit codes' -- --help

# The finish line comes before the unload, and the intro lasts its clip plus the fade.
order=$("$shell" --clock simulated | grep -oE 'intro finished|unloaded' | tr '\n' ' ')
[ "$order" = "intro finished unloaded " ] || { echo "FAIL: order was '$order'"; failures=$((failures + 1)); }

exit $((failures > 0))
