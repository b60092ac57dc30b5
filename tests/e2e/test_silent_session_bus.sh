#!/usr/bin/env bash
# A session bus that takes the connection and never says a word, or greets and never answers
# Hello, is left out: the window still appears, and the game plays without the bus. Also when
# the bus is the user's $XDG_RUNTIME_DIR/bus, which libdbus falls back to without an address.
# Usage: test_silent_session_bus.sh GAME
game=$1
source "${BASH_SOURCE[0]%/*}/x_display.sh"
failures=0
start_display

# mode "silent": never a word; "greeting": the authentication is accepted, Hello never answered.
python3 - "$folder" <<'PY' &
import os, socket, sys, threading
folder = sys.argv[1]
def serve(name, greets):
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(os.path.join(folder, name))
    listener.listen(16)
    while True:
        client, _ = listener.accept()
        if greets:
            client.recv(4096)
            client.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
        threading.Thread(target=client.recv, args=(1,), daemon=True).start()
threading.Thread(target=serve, args=("silent", False), daemon=True).start()
threading.Thread(target=serve, args=("greeting", True), daemon=True).start()
os.mkdir(os.path.join(folder, "runtime"), 0o700)
threading.Thread(target=serve, args=("runtime/bus", False), daemon=True).start()
open(os.path.join(folder, "listening"), "w").close()
threading.Event().wait()
PY
pids+=($!)
until [[ -e $folder/listening ]]; do sleep 0.1; done

# Each case: how the session bus is named, and the environment that names it.
cases=(
    "silent|DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/silent"
    "greeting|DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/greeting"
    "silent default|-u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=$folder/runtime"
    "silent own-runtime|DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/runtime/bus XDG_RUNTIME_DIR=$folder/runtime"
)
until [[ -S $folder/runtime/bus ]]; do sleep 0.1; done
for case in "${cases[@]}"; do
    bus=${case%%|*}
    read -ra environment <<<"${case#*|}"
    env "${environment[@]}" QT_ACCESSIBILITY=1 "$game" &
    game_pid=$!
    # The bound is far beyond the game's own, only so that a hang fails instead of stalling.
    if timeout 60 xdotool search --sync --onlyvisible --pid $game_pid >/dev/null; then
        echo "ok    the window appears with a $bus session bus"
    else
        echo "FAIL  no window with a $bus session bus"
        failures=$((failures + 1))
    fi
    kill $game_pid
    wait $game_pid 2>/dev/null
done
exit $((failures > 0))
