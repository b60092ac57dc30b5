#!/usr/bin/env bash
# Checks the Debian package that scripts/package built: lintian, the desktop entry and the
# AppStream metadata validators, then starts the unpacked game once under Xvfb and icewm and
# closes its window, which must end it with exit code 0 and nothing on stderr.
set -euo pipefail
cd "$(dirname "$0")/../.."
debs=(build/package/*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "expected exactly one .deb in build/package"; exit 1; }
deb=${debs[0]}

echo "== lintian"
lintian --fail-on error,warning "$deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
echo "== desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net --strict "$root"/usr/share/metainfo/*.xml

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
trap 'kill $wm $xvfb; rm -rf "$root"' EXIT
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
