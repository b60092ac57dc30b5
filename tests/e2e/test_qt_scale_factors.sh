#!/usr/bin/env bash
# Qt's own scaling turned on by the user, with factors no screen has: each is read as unset,
# with one line on stderr, and the window appears at its size; a plausible one is kept.
# Usage: test_qt_scale_factors.sh GAME
game=$1
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
source "${BASH_SOURCE[0]%/*}/x_display.sh"
failures=0
start_display -dpi 96

# Each case: the variable as set, the client size expected, the lines expected on stderr.
cases=(
    "QT_SCALE_FACTOR=0|335x391|1"
    "QT_SCALE_FACTOR=1e9|335x391|1"
    "QT_SCALE_FACTOR=-5|335x391|1"
    "QT_SCALE_FACTOR=nan|335x391|1"
    "QT_SCREEN_SCALE_FACTORS=1e9|335x391|1"
    "QT_SCREEN_SCALE_FACTORS=screen-0=1;screen-1=0|335x391|1"
    "QT_SCALE_FACTOR=1.5|503x587|0"
)
for case in "${cases[@]}"; do
    IFS='|' read -r setting size lines <<<"$case"
    env QT_ENABLE_HIGHDPI_SCALING=1 "$setting" "$game" 2>"$folder/stderr" &
    game_pid=$!
    # The bound is far beyond the game's own, only so that a hang fails instead of stalling.
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid $game_pid 2>/dev/null | head -1)
    shown=$([[ -n $window ]] && xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    said=$(grep -c "se ignora" "$folder/stderr")
    if [[ $shown == "$size" && $said -eq $lines && $(wc -l <"$folder/stderr") -eq $lines ]]; then
        echo "ok    $setting: a window of $size, $lines line(s) on stderr"
    else
        echo "FAIL  $setting: window ${shown:-none} (wanted $size), stderr: $(cat "$folder/stderr")"
        failures=$((failures + 1))
    fi
    kill $game_pid
    wait $game_pid 2>/dev/null
done
exit $((failures > 0))
