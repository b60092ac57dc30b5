# Sourced by the e2e shell tests that show the game on an X server of their own. Gives `folder`,
# a folder of the test's own, and `pids`, the processes it starts; both are cleared away at
# exit (a test with more to clear sets a trap of its own).
folder=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$folder"' EXIT

# start_display [XVFB_OPTION...]: a 1024x768 Xvfb in DISPLAY, and the game shown on it whatever
# window system the caller's environment names.
start_display() {
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    Xvfb -displayfd 1 -screen 0 1024x768x24 "$@" -nolisten tcp >"$folder/display" 2>/dev/null &
    pids+=($!)
    until [[ -s $folder/display ]]; do sleep 0.1; done
    export DISPLAY=:$(head -1 "$folder/display")
}
