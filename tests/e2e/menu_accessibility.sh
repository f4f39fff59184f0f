#!/usr/bin/env bash
# Starts tavro under its own Xvfb and a private D-Bus session with the accessibility bridge on,
# reads its menu bar over AT-SPI as a screen reader does, and checks that all six menus are
# there, Help last and at the right end, with every item and whether it is enabled; then opens
# Help with Alt+H and moves between the menus with the arrow keys.
set -uo pipefail
tavro=${1:?usage: menu_accessibility.sh path/to/tavro}
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/private_bus.bash"

source "$(dirname "$0")/common.bash"
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

"$tavro" >"$work/tavro.log" 2>&1 &
pids+=($!)
close_greeting

cat >"$work/expected" <<'TABLE'
File: Open +, Save -, Save As -, New +, Exit +
Edit: Cut -, Copy -, Paste -, Insert New Block... +, Delete Block +, Merge -, Play Clipboard -, Clear Clipboard -
Settings: Hardware +, Data File +
Effects... (grayed): Invert +, Echo +, Amplify +, Filter +, Fade In +, Fade Out +
Compression (grayed): 4-Bit ADPCM +, 8-Bit Uncompressed +, Silence Packing +
Help: Help +, About... +
TABLE

PYTHONPATH="$(dirname "$0")" "$python" - "$work/expected" <<'PY'
import subprocess, sys, time
import pyatspi
from menu_bar import children, find_menu_bar, sensitive

def has(acc, state):
    return acc.getState().contains(state)

def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)

bar = find_menu_bar()
if bar is None:
    fail("no menu bar of a window \"Multimedia Tavro\" over AT-SPI")
menus = [m for m in children(bar) if m.getRole() != pyatspi.ROLE_SEPARATOR]
lines = []
for menu in menus:
    title = menu.name + ("" if sensitive(menu) else " (grayed)")
    popup = children(menu)[0] if menu.childCount else None
    items = [i for i in children(popup) if i.getRole() != pyatspi.ROLE_SEPARATOR] if popup else []
    lines.append(title + ": " + ", ".join(i.name + (" +" if sensitive(i) else " -") for i in items))
expected = open(sys.argv[1]).read().splitlines()
if lines != expected:
    fail("the menu bar reads\n  " + "\n  ".join(lines) + "\nnot\n  " + "\n  ".join(expected))
print("menu bar over AT-SPI:\n  " + "\n  ".join(lines))

# Help is the last title, at the right end of the bar, on the same row as File.
def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
b, file_, help_ = extents(bar), extents(menus[0]), extents(menus[-1])
if help_.y != file_.y or help_.x + help_.width < b.x + b.width - 12 or help_.x < extents(menus[4]).x + 100:
    fail("Help is not at the right end of the bar: bar %s, File %s, Help %s" % (b, file_, help_))

# The keyboard reaches Help: Alt+H opens it; Left goes to the nearest enabled menu (Effects and
# Compression are grayed at start) and Right comes back.
def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)

def wait_open(title):
    menu = next(m for m in menus if m.name == title)
    for _ in range(50):
        popup = children(menu)[0]
        if has(popup, pyatspi.STATE_SHOWING):
            return
        time.sleep(0.1)
    fail("the menu %s did not open" % title)

def wait_closed(title):
    menu = next(m for m in menus if m.name == title)
    for _ in range(50):
        if not has(children(menu)[0], pyatspi.STATE_SHOWING):
            return
        time.sleep(0.1)
    fail("the menu %s stayed open" % title)

window = subprocess.run(["xdotool", "search", "--name", "^Multimedia Tavro$"], capture_output=True, text=True).stdout.split()
if not window:
    fail("no window to type into")
for attempt in range(3):
    subprocess.run(["xdotool", "windowfocus", window[0]])
    time.sleep(0.3)
    key("alt+h")
    try:
        wait_open("Help")
        break
    except SystemExit:
        if attempt == 2:
            raise
key("Left")
wait_open("Settings")
wait_closed("Help")
key("Right")
wait_open("Help")
key("Escape")
wait_closed("Help")
print("Alt+H opens Help; Left and Right move between Settings and Help")
PY
status=$?
[ $status -eq 0 ] || exit $status
echo "PASS"
