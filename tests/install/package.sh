#!/usr/bin/env bash
# The Debian package on this machine itself, as a user gets it: cpack -G DEB in BUILD_DIR, lintian
# on it (no error, no warning), apt-get install ./tavro_*.deb (pulling what it depends on), then
# the installed programs run from another directory: tavro-cli --version and convert, the manual,
# the file association, the desktop entry and metainfo as the system holds them, and tavro under
# Xvfb with a .VOC argument (its name read off the window) and its help pages (read over AT-SPI);
# then the package is removed and leaves nothing behind. It installs into the system, so CI runs
# it on its own after the tests and never from ctest. TAVRO_WM names a window manager to run on
# the display (none by default). Usage: bash package.sh BUILD_DIR (as root)
set -uo pipefail
python=/usr/bin/python3  # the system's, which has pyatspi
# The help window is read over the accessibility bus, on a session bus of this run's own.
if [ -z "${TAVRO_PRIVATE_BUS:-}" ]; then
  TAVRO_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2)
fi
build=$(realpath "${1:?usage: package.sh BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: the package is installed into the system"
export DEBIAN_FRONTEND=noninteractive
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
if dpkg -s tavro >/dev/null 2>&1; then
  echo "removing the tavro package left by an earlier run"
  apt-get purge -y -qq tavro >/dev/null 2>&1 || fail "cannot remove the installed tavro package"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  dpkg -s tavro >/dev/null 2>&1 && apt-get purge -y -qq tavro >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && rm -f tavro_*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$build"/tavro_*.deb)
echo "built $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt 6 Widgets"
dpkg-deb -f "$deb" Depends | grep -q 'libportaudio2' || fail "the package does not depend on PortAudio"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
# What Debian's archive checks: any error or warning fails (information tags may stay).
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian fails $(basename "$deb")"; }
grep -E '^(E|W): ' "$work/lintian.log" >&2 && fail "lintian reports errors or warnings on $(basename "$deb")"
echo "lintian: 0 errors, 0 warnings, $(grep -c '^I: ' "$work/lintian.log") information tags"

cp "$deb" "$work/" && cd "$work" || exit 1
apt-get install -y -qq ./tavro_*.deb >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install ./tavro_*.deb"; }
[ "$(command -v tavro)" = /usr/bin/tavro ] || fail "tavro is not /usr/bin/tavro"
[ "$(command -v tavro-cli)" = /usr/bin/tavro-cli ] || fail "tavro-cli is not /usr/bin/tavro-cli"

out=$(tavro-cli --version) || fail "tavro-cli --version failed"
[ "$out" = "tavro-cli $version" ] || fail "tavro-cli --version says $out"
sox -n -r 8000 -b 8 -c 1 -e unsigned-integer tone.wav synth 0.1 sine 440 || fail "sox"
tavro-cli convert tone.wav tone.voc || fail "tavro-cli convert tone.wav tone.voc"
head -c 20 tone.voc | cmp -s - <(printf 'Creative Voice File\x1a') || fail "convert wrote no Creative Voice File"
tavro-cli list tone.voc | grep -q '8000 Hz' || fail "tavro-cli list of the converted file: $(tavro-cli list tone.voc)"
echo "tavro-cli $version: --version and convert work"

MANWIDTH=80 man tavro-cli 2>/dev/null | grep -q 'convert \[--from KIND\] \[--to KIND\] IN OUT' || fail "man tavro-cli shows no manual"
MANWIDTH=80 man tavro 2>/dev/null | grep -q 'tavro \[FILE\]' || fail "man tavro shows no manual"
echo "man tavro and man tavro-cli"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
default=$(xdg-mime query default audio/x-voc)
[ "$default" = org.tavro.Tavro.desktop ] || fail "xdg-mime query default audio/x-voc says '$default'"
grep -q 'Creative Voice File' /usr/share/mime/magic || fail "the .VOC magic is not in the shared MIME database"
[ -e /usr/share/icons/hicolor/48x48/apps/tavro.png ] || fail "no icon in the hicolor theme"
echo "audio/x-voc opens with org.tavro.Tavro.desktop; the database knows the .VOC header"
out=$(desktop-file-validate /usr/share/applications/org.tavro.Tavro.desktop 2>&1) || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net /usr/share/metainfo/org.tavro.Tavro.metainfo.xml 2>&1) ||
  fail "appstreamcli validate: $out"
echo "desktop-file-validate and appstreamcli validate --no-net pass on the installed files"

# The installed window program with a .VOC file, run from another directory.
bash "$here/../e2e/open_argument.sh" /usr/bin/tavro || fail "the installed tavro with a file argument"

# The help pages are compiled into the program: the installed one shows them from anywhere.
display=""
for n in $(seq 91 199); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
if [ -n "${TAVRO_WM:-}" ]; then
  "$TAVRO_WM" >"$work/wm.log" 2>&1 &
  pids+=($!)
  sleep 1
fi
# A sound device that takes anything, so that the first start's greeting plays.
printf 'pcm.!default { type null }\n' >"$work/asound.conf"
export ALSA_CONFIG_PATH=$work/asound.conf
(cd / && exec tavro) >"$work/tavro.log" 2>&1 &
pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Multimedia Tavro$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the installed tavro shows no window"
# The first start greets with the About box: OK closes it.
about=""
for _ in $(seq 100); do
  about=$(xdotool search --name '^About Tavro$' 2>/dev/null | head -n 1) && [ -n "$about" ] && break
  sleep 0.1
done
[ -n "$about" ] || fail "the installed tavro did not greet with its About box"
xdotool windowfocus --sync "$about" 2>/dev/null
sleep 0.3
xdotool key Return
for _ in $(seq 100); do [ -z "$(xdotool search --name '^About Tavro$' 2>/dev/null)" ] && break; sleep 0.1; done
help=""
for attempt in 1 2 3; do
  xdotool windowfocus "$win" 2>/dev/null
  sleep 0.3
  xdotool key --clearmodifiers alt+h
  sleep 0.3
  xdotool key --clearmodifiers h
  for _ in $(seq 30); do
    help=$(xdotool search --onlyvisible --name '^Tavro Help$' 2>/dev/null | head -n 1) && [ -n "$help" ] && break 2
    sleep 0.1
  done
done
[ -n "$help" ] || fail "Help, Help shows no window \"Tavro Help\""
title=$(xprop -id "$help" -notype _NET_WM_NAME WM_NAME 2>&1)
grep -qx '_NET_WM_NAME = "Tavro Help"' <<<"$title" || fail "the help window's title properties: $title"
# The page it shows, as a screen reader reads it: the index page's heading first.
text=$("$python" - <<'PY'
import sys, time
import pyatspi

def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]

def texts(acc):
    if "Text" in pyatspi.listInterfaces(acc):
        yield acc.queryText()
    for child in children(acc):
        yield from texts(child)

for _ in range(100):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "tavro":
            continue
        for frame in children(app):
            if frame.name != "Tavro Help":
                continue
            for text in texts(frame):
                content = text.getText(0, -1)
                if content.strip():
                    print(content)
                    sys.exit(0)
    time.sleep(0.1)
sys.exit("no text in a window \"Tavro Help\" over AT-SPI")
PY
) || fail "the help window's page cannot be read over AT-SPI"
[ "$(head -n 1 <<<"$text")" = "Multimedia Tavro" ] || fail "the help window's page begins: $(head -n 3 <<<"$text")"
grep -q 'not installed' <<<"$text" && fail "the help window says its pages are not installed"
echo "the installed tavro shows its help pages"
kill "${pids[-1]}"

apt-get purge -y -qq tavro >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge tavro"; }
dpkg -s tavro >/dev/null 2>&1 && fail "the package is still installed"
for f in /usr/bin/tavro /usr/bin/tavro-cli /usr/share/applications/org.tavro.Tavro.desktop \
  /usr/share/metainfo/org.tavro.Tavro.metainfo.xml /usr/share/mime/packages/tavro.xml /usr/share/doc/tavro \
  /usr/share/man/man1/tavro.1.gz /usr/share/man/man1/tavro-cli.1.gz /usr/share/icons/hicolor/48x48/apps/tavro.png; do
  [ -e "$f" ] && fail "$f is left after removal"
done
grep -q 'Creative Voice File' /usr/share/mime/magic && fail "the .VOC magic is left in the MIME database"
[ "$(xdg-mime query default audio/x-voc)" = org.tavro.Tavro.desktop ] && fail "audio/x-voc still opens with tavro"
echo "removed cleanly"
echo PASS
