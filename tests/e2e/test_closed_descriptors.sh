#!/usr/bin/env bash
# Started with standard input, output and error closed, the game still opens its window, with
# /dev/null on all three: no file or socket it opens takes their numbers.
# Usage: test_closed_descriptors.sh GAME
game=$1
source "${BASH_SOURCE[0]%/*}/x_display.sh"
start_display

"$game" <&- >&- 2>&- &
game_pid=$!
pids+=($game_pid)
failures=0
# The bound is far beyond the game's own, only so that a hang fails instead of stalling.
if timeout 60 xdotool search --sync --onlyvisible --pid $game_pid >/dev/null; then
    echo "ok    the window appears with standard input, output and error closed"
else
    echo "FAIL  no window with standard input, output and error closed"
    failures=$((failures + 1))
fi
for fd in 0 1 2; do
    opened=$(readlink "/proc/$game_pid/fd/$fd")
    if [[ $opened == /dev/null ]]; then
        echo "ok    descriptor $fd is /dev/null"
    else
        echo "FAIL  descriptor $fd is ${opened:-closed}"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
