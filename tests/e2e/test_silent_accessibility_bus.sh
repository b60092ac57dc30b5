#!/usr/bin/env bash
# An accessibility bus that does not answer is left out: the window appears, answers Enter and
# closes, and stderr says once why a screen reader will not hear it. The bus's daemons stopped
# (SIGSTOP) before the start, or the session bus's org.a11y.Bus naming a socket that accepts
# and stays silent. Each case runs in a private session bus of its own.
# Usage: test_silent_accessibility_bus.sh GAME
game=$1
if [[ ${2:-} != case ]]; then
    failures=0
    for case in stopped silent; do
        dbus-run-session -- "$0" "$game" case "$case" || failures=$((failures + 1))
    done
    exit $((failures > 0))
fi
how=$3
unset AT_SPI_BUS_ADDRESS
source "${BASH_SOURCE[0]%/*}/x_display.sh"
stopped=()
cleanup() {
    [[ ${#stopped[@]} -gt 0 ]] && kill -CONT "${stopped[@]}" 2>/dev/null
    kill "${pids[@]}" "${stopped[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$folder"
}
trap cleanup EXIT
failures=0
check() { # condition-status what
    if [[ $1 -eq 0 ]]; then echo "ok    $how: $2"; else echo "FAIL  $how: $2"; failures=$((failures + 1)); fi
}

start_display
icewm >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.1; done

if [[ $how == stopped ]]; then
    # The real bus, started as a screen reader would start it, with the display it publishes
    # itself on; then its launcher and its daemon stopped.
    dbus-update-activation-environment DISPLAY
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    launcher=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '/uint32/ {print $2}')
    stopped=("$launcher" $(pgrep -P "$launcher"))
    kill -STOP "${stopped[@]}"
else
    /usr/bin/python3 - "$folder" <<'PY' &
import os, socket, sys, threading
from gi.repository import Gio, GLib
folder = sys.argv[1]
silent = os.path.join(folder, "silent")
listener = socket.socket(socket.AF_UNIX)
listener.bind(silent)
listener.listen(16)
held = []
threading.Thread(target=lambda: [held.append(listener.accept()) for _ in iter(int, 1)],
                 daemon=True).start()
interface = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.a11y.Bus'><method name='GetAddress'>"
    "<arg type='s' direction='out'/></method></interface></node>").interfaces[0]
def called(connection, sender, path, name, method, parameters, invocation):
    invocation.return_value(GLib.Variant("(s)", ("unix:path=" + silent,)))
def acquired(connection, name):
    open(os.path.join(folder, "listening"), "w").close()
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/a11y/bus", interface, called, None, None)
Gio.bus_own_name_on_connection(bus, "org.a11y.Bus", 0, acquired, None)
GLib.MainLoop().run()
PY
    pids+=($!)
    until [[ -e $folder/listening ]]; do sleep 0.1; done
fi

"$game" 2>"$folder/stderr" &
game_pid=$!
pids+=($game_pid)
# The bounds are far beyond the game's own, only so that a hang fails instead of stalling.
window=$(timeout 60 xdotool search --sync --onlyvisible --pid $game_pid 2>/dev/null | head -1)
check $([[ -n $window ]]; echo $?) "the window appears"
if [[ -n $window ]]; then
    sleep_until_changed() { # picture before; true once the window shows something else
        for _ in $(seq 100); do
            import -window "$window" "$folder/after.png" 2>/dev/null
            cmp -s "$1" "$folder/after.png" || return 0
            sleep 0.1
        done
        return 1
    }
    timeout 20 xdotool search --sync --name '^Trivanel\?$' windowactivate --sync >/dev/null 2>&1
    import -window "$window" "$folder/before.png"
    xdotool key Return
    sleep_until_changed "$folder/before.png"
    check $? "Enter starts the game, and the window shows it"
    wmctrl -i -c "$window"
    timeout 20 tail --pid=$game_pid -f /dev/null
    wait $game_pid
    check $? "the close request ends the program with exit code 0"
fi
lines=$(grep -c "bus de accesibilidad no responde" "$folder/stderr")
check $([[ $lines -eq 1 ]]; echo $?) "stderr says once why a screen reader will not hear it ($(cat "$folder/stderr"))"
exit $((failures > 0))
