#!/usr/bin/env bash
# The window's text on screens of 16 and 24 bits: at 16 each caption is drawn once and in its
# place, as at 24 (a bitmap face drawn wrong there doubles every text, a copy far to the side).
# Usage: test_screen_depths.sh GAME
game=$1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=disabled:
folder=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$folder"' EXIT

# The dark pixels of the window (its text and edges), once two screenshots in a row agree,
# into $count.
dark_pixels() {
    local depth=$1 previous=-1
    count=
    Xvfb -displayfd 1 -screen 0 800x600x"$depth" -nolisten tcp >"$folder/display$depth" 2>/dev/null &
    pids+=($!)
    until [[ -s $folder/display$depth ]]; do sleep 0.1; done
    export DISPLAY=:$(head -1 "$folder/display$depth")
    "$game" 2>"$folder/stderr$depth" &
    pids+=($!)
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid $! | head -1) || return 1
    for _ in $(seq 200); do
        import -window "$window" "$folder/shot$depth.png" 2>/dev/null
        count=$(convert "$folder/shot$depth.png" -colorspace Gray -threshold 40% -negate \
            -format '%[fx:round(mean*w*h)]' info:)
        [[ $count -gt 0 && $count == "$previous" ]] && break
        previous=$count
        sleep 0.2
    done
    cp "$folder/shot$depth.png" "${ARTIFACTS:-$folder}/depth-$depth.png" 2>/dev/null
}

dark_pixels 24 || { echo "FAIL  no window at 24 bits"; exit 1; }
deep=$count
dark_pixels 16 || { echo "FAIL  no window at 16 bits"; exit 1; }
shallow=$count
# Ink at 16 bits where 24 bits has none near it (3 pixels around): a copy drawn off its place.
ink() { convert "$1" -colorspace Gray -threshold 40% -negate "$2"; }
ink "$folder/shot24.png" "$folder/ink24.png"
ink "$folder/shot16.png" "$folder/ink16.png"
convert "$folder/ink24.png" -morphology Dilate Disk:3 -negate "$folder/away24.png"
stray=$(convert "$folder/ink16.png" "$folder/away24.png" -compose Multiply -composite \
    -format '%[fx:round(mean*w*h)]' info:)
echo "dark pixels: $deep at 24 bits, $shallow at 16 bits, $stray of them away from any at 24"
if ((shallow > 0 && stray * 20 < shallow)); then
    echo "ok    at 16 bits the text is drawn once and in its place, as at 24"
else
    echo "FAIL  at 16 bits $stray of $shallow dark pixels lie where 24 bits draws nothing"
    exit 1
fi
