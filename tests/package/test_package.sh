#!/usr/bin/env bash
# Checks the Debian package that scripts/package built: lintian, the desktop entry and the
# AppStream metadata validators, then starts the unpacked game once under Xvfb and icewm and
# closes its window, which must end it with exit code 0 and nothing on stderr. Then installs the
# package with apt, starts it from its menu entry as root would and purges it; the same for the
# older release's package in $OLDER_RELEASE_PACKAGE, when it is set. Run as root: it installs
# and removes the package system-wide.
set -euo pipefail
cd "$(dirname "$0")/../.."
debs=(build/package/*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "expected exactly one .deb in build/package"; exit 1; }
deb=${debs[0]}

echo "== lintian"
lintian --fail-on error,warning "$deb"
root=$(mktemp -d)
purge() {
    dpkg-query -W -f='${Status}' trivanel 2>/dev/null | grep -q installed || return 0
    apt-get -o DPkg::Lock::Timeout=900 purge -y -q trivanel >/dev/null
}
trap 'rm -rf "$root"; purge' EXIT
dpkg-deb -x "$deb" "$root"
echo "== desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "== appstreamcli validate"
# AppStream 1.0 (Debian 13) deprecates <developer_name> for <developer>, a tag 0.16 (Debian 12)
# does not know: the file keeps the one both read, and 1.0's two notes on it are let pass.
overrides=()
[[ $(appstreamcli --version) =~ version:\ 0\. ]] \
    || overrides=("--override=developer-name-tag-deprecated=pedantic,developer-info-missing=pedantic")
appstreamcli validate --no-net --strict "${overrides[@]}" "$root"/usr/share/metainfo/*.xml

echo "== the lower-case command, its manual page and the README"
[[ $(readlink "$root/usr/games/trivanel") == Trivanel ]] || { echo "FAIL  /usr/games/trivanel"; exit 1; }
[[ $(readlink "$root/usr/share/man/man6/trivanel.6.gz") == Trivanel.6.gz ]] \
    || { echo "FAIL  trivanel(6)"; exit 1; }
[[ -s "$root/usr/share/doc/trivanel/README" ]] || { echo "FAIL  no README"; exit 1; }
echo "ok    trivanel and trivanel(6) lead to Trivanel; README in /usr/share/doc/trivanel"

echo "== the unpacked game, started once by its lower-case command"
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
read -r -u "$display_fd" display
export DISPLAY=":$display"
icewm >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb; rm -rf "$root"; purge' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.1; done

mkdir -m 700 "$root/runtime"
XDG_RUNTIME_DIR="$root/runtime" "$root"/usr/games/trivanel 2>"$root/stderr" &
game=$!
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Trivanel\?$' >/dev/null && break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Trivanel\?$' >/dev/null || { echo "FAIL  no window"; exit 1; }
echo "ok    window up"
window=$(xdotool search --onlyvisible --name '^Trivanel\?$')
# The title comes from the file the link leads to: the taskbar name stays "Trivanel".
xprop -id "$window" WM_ICON_NAME | grep -q '= "Trivanel"$' \
    || { echo "FAIL  $(xprop -id "$window" WM_ICON_NAME)"; exit 1; }
echo "ok    caption Trivanel?, taskbar name Trivanel"
wmctrl -c 'Trivanel?'
status=0
wait "$game" || status=$?
[[ $status -eq 0 && ! -s "$root/stderr" ]] || { echo "FAIL  exit $status, stderr: $(cat "$root/stderr")"; exit 1; }
echo "ok    closed with exit code 0 and nothing on stderr"

echo "== the unpacked simulator, run once"
"$root"/usr/games/trivanel-sim --partidas 1000 --semilla 1 --grafico "$root/chart.png" >/dev/null
[[ -s "$root/chart.png" ]] || { echo "FAIL  no chart"; exit 1; }
echo "ok    table printed and chart written"

# The package installed, then started the way a menu starts it: by its entry's id, with root's
# PATH, which lacks /usr/games.
install_start_purge() {
    local deb=$1
    echo "== $deb: installed, started from its menu entry, purged"
    apt-get -o DPkg::Lock::Timeout=900 install -y -q "$(realpath "$deb")" >"$root/apt.log" 2>&1 \
        || { cat "$root/apt.log"; echo "FAIL  not installed"; exit 1; }
    echo "ok    installed ($(dpkg-query -W -f='${Version}' trivanel))"
    env -i DISPLAY="$DISPLAY" HOME="$root" XDG_RUNTIME_DIR="$root/runtime" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        gtk-launch org.trivanel.Trivanel.desktop >"$root/launch.log" 2>&1 \
        || { cat "$root/launch.log"; echo "FAIL  gtk-launch"; exit 1; }
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^Trivanel\?$' >/dev/null && break
        sleep 0.1
    done
    local window pid
    window=$(xdotool search --onlyvisible --name '^Trivanel\?$') \
        || { cat "$root/launch.log"; echo "FAIL  no window from the menu entry"; exit 1; }
    pid=$(xdotool getwindowpid "$window")
    [[ $(readlink "/proc/$pid/exe") == /usr/games/Trivanel ]] \
        || { echo "FAIL  the window is not the installed game's"; exit 1; }
    echo "ok    the menu entry started /usr/games/Trivanel"
    wmctrl -c 'Trivanel?'
    for _ in $(seq 100); do
        [[ -e /proc/$pid ]] || break
        sleep 0.1
    done
    [[ ! -e /proc/$pid ]] || { echo "FAIL  still running after its window was closed"; exit 1; }
    echo "ok    closing the window ended it"
    purge
    [[ ! -e /usr/games/Trivanel && ! -e /usr/share/applications/org.trivanel.Trivanel.desktop ]] \
        || { echo "FAIL  files left after the purge"; exit 1; }
    echo "ok    purged, no file left"
}
install_start_purge "$deb"
[[ -z ${OLDER_RELEASE_PACKAGE:-} ]] || install_start_purge "$OLDER_RELEASE_PACKAGE"
