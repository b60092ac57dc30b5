#!/usr/bin/env bash
# Without a usable display the game says so in one line and exits with 1, never aborting and
# never waiting for ever on a display that does not answer.
# Usage: test_no_display.sh GAME
game=$1
failures=0

# expect_one_line WHAT FRAGMENT [VARIABLE=VALUE...]: one line on stderr holding FRAGMENT.
expect_one_line() {
    local what=$1 fragment=$2; shift 2
    local errors status
    # The bound is far beyond the game's own, only so that a hang fails instead of stalling.
    errors=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$game" 2>&1 >/dev/null)
    status=$?
    if [[ $status -eq 1 && $(wc -l <<<"$errors") -eq 1 && $errors == Trivanel:*"$fragment"* ]]; then
        echo "ok    $what"
    else
        echo "FAIL  $what: exit $status, stderr: $errors"
        failures=$((failures + 1))
    fi
}

# A socket that takes every connection and never says a word; "@name" is an abstract one.
listen_silently() {
    coproc SILENT { exec python3 -c '
import socket, sys, time
name = sys.argv[1]
listener = socket.socket(socket.AF_UNIX)
listener.bind("\0" + name[1:] if name.startswith("@") else name)
listener.listen(16)
print("listening", flush=True)
time.sleep(3600)' "$1"; }
    read -r _ <&"${SILENT[0]}"
}

stop_listening() {
    kill "$SILENT_PID"
    wait "$SILENT_PID" 2>/dev/null
}

# A display number nobody serves: no socket of either kind, no lock file. The lock file is
# taken for the test's length, so that no X server picks the number meanwhile.
unserved=87
while [[ -e /tmp/.X11-unix/X$unserved || -e /tmp/.X$unserved-lock ]] \
    || grep -q "@/tmp/.X11-unix/X$unserved\$" /proc/net/unix \
    || ! (set -o noclobber; printf '%10d\n' $$ >/tmp/.X$unserved-lock) 2>/dev/null; do
    unserved=$((unserved + 1))
done
folder=$(mktemp -d)
trap 'rm -rf "$folder" /tmp/.X11-unix/X$unserved; rm -f /tmp/.X$unserved-lock' EXIT

expect_one_line "DISPLAY not set" "DISPLAY no está definida"
expect_one_line "the message names the program" "xvfb-run $(basename "$game")"
expect_one_line "DISPLAY nobody serves" "DISPLAY=:$unserved" DISPLAY=:$unserved
expect_one_line "WAYLAND_DISPLAY nobody serves" "WAYLAND_DISPLAY=trivanel-nowhere" \
    WAYLAND_DISPLAY=trivanel-nowhere XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}"
expect_one_line "QT_QPA_PLATFORM names no window system" "«nonesuch»" QT_QPA_PLATFORM=nonesuch
# linuxfb aborts where no frame buffer can be used; vkkhrdisplay makes no window for widgets,
# minimal no window at all.
if [[ ! -e /dev/fb0 ]]; then
    expect_one_line "QT_QPA_PLATFORM=linuxfb without a frame buffer" "«linuxfb»" QT_QPA_PLATFORM=linuxfb
fi
expect_one_line "QT_QPA_PLATFORM=minimal, which shows nothing" "«minimal»" QT_QPA_PLATFORM=minimal
# Qt's vkkhrdisplay plugin leaves libinput's and xkbcommon's state allocated at exit, which
# LeakSanitizer would report in the sanitizer build; the leak is the plugin's, not ours.
expect_one_line "QT_QPA_PLATFORM=vkkhrdisplay" "«vkkhrdisplay»" QT_QPA_PLATFORM=vkkhrdisplay \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# A screen of 8 bits, on which Qt would paint a black window.
Xvfb -displayfd 1 -screen 0 1024x768x8 -nolisten tcp >"$folder/display" 2>/dev/null &
xvfb=$!
until [[ -s $folder/display ]]; do sleep 0.1; done
expect_one_line "a screen of 8 bits" "8 bits de color" DISPLAY=:$(head -1 "$folder/display")
kill $xvfb
wait $xvfb 2>/dev/null

listen_silently "@/tmp/.X11-unix/X$unserved"
expect_one_line "a silent X display, abstract socket" "DISPLAY=:$unserved" DISPLAY=:$unserved
stop_listening
listen_silently "/tmp/.X11-unix/X$unserved"
expect_one_line "a silent X display, file socket" "DISPLAY=:$unserved" DISPLAY=:$unserved
stop_listening
listen_silently "$folder/wayland-silent"
expect_one_line "a silent Wayland display" "WAYLAND_DISPLAY=$folder/wayland-silent" \
    WAYLAND_DISPLAY="$folder/wayland-silent" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}"
stop_listening
exit $((failures > 0))
