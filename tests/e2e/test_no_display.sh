#!/usr/bin/env bash
# Without a usable display the game says so in one line and exits with 1, never aborting.
# Usage: test_no_display.sh GAME
game=$1
failures=0

expect_one_line() {
    local what=$1; shift
    local errors status
    errors=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$game" 2>&1 >/dev/null)
    status=$?
    if [[ $status -eq 1 && $(wc -l <<<"$errors") -eq 1 && $errors == Trivanel:* ]]; then
        echo "ok    $what"
    else
        echo "FAIL  $what: exit $status, stderr: $errors"
        failures=$((failures + 1))
    fi
}

# A display number nobody serves: no socket, no lock file.
unserved=87
while [[ -e /tmp/.X11-unix/X$unserved || -e /tmp/.X$unserved-lock ]]; do unserved=$((unserved + 1)); done

expect_one_line "DISPLAY not set"
expect_one_line "DISPLAY nobody serves" DISPLAY=:$unserved
expect_one_line "WAYLAND_DISPLAY nobody serves" WAYLAND_DISPLAY=trivanel-nowhere XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}"
expect_one_line "QT_QPA_PLATFORM names no window system" QT_QPA_PLATFORM=nonesuch
exit $((failures > 0))
