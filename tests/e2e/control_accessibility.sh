#!/usr/bin/env bash
# Starts tavro under its own Xvfb and a private D-Bus session with the accessibility bridge on and
# walks, over AT-SPI as a screen reader does, every control of the main window (the overview and
# the waveform view) and of every dialog (opened with the menus' keys, closed with the actions of
# their buttons), the About box's wrapped description checked on a screenshot to show every line
# whole: each must have what its kind needs (a name, the action a click does, a value
# for a scroll bar, a text for a label or an edit), and the controls of each window, with their
# states, must read as the table below says (a * stands for what the machine decides: its sound
# devices and their driver's version).
set -uo pipefail
tavro=${1:?usage: control_accessibility.sh path/to/tavro}
tavro=$(realpath "$tavro")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/private_bus.bash"

source "$here/common.bash"
on_failure() {
  [ -f "$work/tavro.log" ] && sed 's/^/tavro: /' "$work/tavro.log"
  [ -f "$work/xvfb.log" ] && sed 's/^/Xvfb: /' "$work/xvfb.log"
}
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

# A .VOC file: the header, one data block of 2000 samples at 8000 Hz, the terminator.
cd "$work" || fail "no work directory"
{
  printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
  printf '\x01\xd2\x07\x00\x83\x00'
  head -c 2000 /dev/zero | tr '\0' '\200'
  printf '\x00'
} >SONG.VOC

"$tavro" SONG.VOC >"$work/tavro.log" 2>&1 &
pids+=($!)

cat >"$work/expected" <<'TABLE'
[About Tavro]
label "Multimedia Tavro, Version 3.1"
label "Digital Recorder/Player/Editor for Multimedia Windows"
image
push button "OK" focused
[overview]
push button "Play"
push button "Stop"
push button "Record"
push button "Pause"
label "Data Block, bytes long" = 2000
[File Data]
push button "Ok" focused
push button "Cancel"
label "Sampling Rate"
text "Sampling Rate"
label "Packing Format"
combo box "8 bits unpacked" labelled "Packing Format"
label "File Length"
label "2033"
label "Current Block"
label "1"
label "of"
label "2"
[Insert Block]
label "Block Type"
combo box "End Data" labelled "Block Type" focused
push button "Ok"
push button "Cancel"
[Open/Save Voice File]
label "Open File Name:"
text "Open File Name:" focused
label "Files in"
label "WORK"
list "Files in"
push button "OK"
push button "Cancel"
panel "File Type"
radio button ".VOC" checked
radio button ".WAV"
radio button ".SND"
[Sound Device Settings]
push button "OK" focused
push button "Cancel"
combo box "*" labelled "Input Device:"
combo box "*" labelled "Output Device:"
label "Input Device:"
label "Output Device:"
label "Driver Version:"
label "Driver Version:"
label "*"
label "*"
[waveform]
push button "Play"
push button "Stop"
push button "Record"
push button "Pause"
scroll bar "Sampling Rate" 131 of 0..211
[Amplify Sound]
radio button "Increase" checked focused
radio button "Decrease"
panel "Volume:"
text "Volume:"
label "%"
push button "OK"
push button "Cancel"
[Echo]
text "Echo Length:" focused
text "Number of Echoes:"
text "Echo Volume:"
label "Echo Length:"
label "Number of Echoes:"
label "Echo Volume:"
label "ms"
label "%"
push button "OK"
push button "Cancel"
[Filter Sound]
scroll bar "Filter Level:" 8 of 1..99
label "Filter Level:"
push button "OK"
push button "Cancel"
text "Filter Level:" focused
TABLE

PYTHONPATH="$here" "$python" - "$work/expected" "$work" <<'PY'
import fnmatch, subprocess, sys, time
import pyatspi
from accessible_tree import act, children, fail, find, has, read_window, wait_gone, wait_until, window

expected, section = {}, None
for line in open(sys.argv[1]).read().splitlines():
    if line.startswith("["):
        section = line[1:-1]
        expected[section] = []
    else:
        expected[section].append(line)
work_dir = sys.argv[2]

def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "80", *names], check=True)

def focus_main():
    ids = subprocess.run(["xdotool", "search", "--name", "^Multimedia Tavro$"],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        fail("no main window to type into")
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]])
    time.sleep(0.3)

def compare(section, lines):
    # The directory the file dialog shows is the test's own.
    lines = [l.replace('"%s"' % work_dir.upper(), '"WORK"').replace('"%s"' % work_dir, '"WORK"') for l in lines]
    print("[%s]\n  %s" % (section, "\n  ".join(lines)))
    want = expected[section]
    if len(lines) != len(want) or not all(fnmatch.fnmatchcase(l, w) for l, w in zip(lines, want)):
        fail("%s reads\n  %s\nnot\n  %s" % (section, "\n  ".join(lines), "\n  ".join(want)))

def walk_dialog(title, keys, closer):
    if keys:
        focus_main()
        key(*keys)
    dialog = window("dialog", title)
    if dialog is None:
        fail("the dialog \"%s\" does not show over AT-SPI" % title)
    time.sleep(0.3)  # its default focus settles
    compare(title, read_window(dialog, title))
    # Its button's action closes it as a click does.
    act(find(dialog, "push button", closer), "Press")
    if not wait_gone("dialog", title):
        fail("the action %s of \"%s\" did not close \"%s\"" % ("Press", closer, title))

def ink_lines(label):
    """Runs of screen rows with text ink inside the label's box, as (first row, rows), and the
    box's height."""
    box = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    shot = work_dir + "/about.ppm"
    subprocess.run(["import", "-window", "root", "-depth", "8", shot], check=True)
    data = open(shot, "rb").read()
    magic, w, h, depth, pixels = data.split(maxsplit=4)
    w = int(w)
    def inked(y):
        row = pixels[3 * (y * w + box.x):3 * (y * w + box.x + box.width)]
        return any(max(row[i:i + 3]) < 100 for i in range(0, len(row), 3))  # black text
    lines = []
    for y in range(box.y, box.y + box.height):
        if inked(y):
            if lines and lines[-1][0] + lines[-1][1] == y:
                lines[-1][1] += 1
            else:
                lines.append([y, 1])
    return lines, box

# The About box's description wraps: on the screen every line shows whole inside its box, none
# cut by its lower edge or shorter than the others' letters.
about = window("dialog", "About Tavro")
if about is None:
    fail("the About box does not greet over AT-SPI")
time.sleep(0.3)
lines, box = ink_lines(find(about, "label", "Digital Recorder/Player/Editor for Multimedia Windows"))
print("the About box's description: %d lines of ink, rows %s, in the box %d,%d %dx%d"
      % (len(lines), lines, box.x, box.y, box.width, box.height))
if len(lines) < 2:
    fail("the description shows %d lines" % len(lines))
if lines[-1][0] + lines[-1][1] >= box.y + box.height:
    fail("the description's last line is cut by its box")
if min(rows for _, rows in lines) < max(rows for _, rows in lines) // 2:
    fail("a line of the description shows only part of its letters: %s" % lines)
walk_dialog("About Tavro", None, "OK")
main = window("frame", "Multimedia Tavro")
if main is None:
    fail("no window \"Multimedia Tavro\" over AT-SPI")
time.sleep(0.3)
compare("overview", read_window(main, "overview"))

for title, keys in [("File Data", ["alt+s", "d"]), ("Insert Block", ["alt+e", "i"]),
                    ("Open/Save Voice File", ["alt+f", "o"]), ("Sound Device Settings", ["alt+s", "h"])]:
    walk_dialog(title, keys, "Cancel")

# A double click on the first tile opens the waveform view.
client = next(c for c in children(main) if c.getRoleName() == "filler")
box = client.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
focus_main()
subprocess.run(["xdotool", "mousemove", str(box.x + 5), str(box.y + int(box.height * 0.55) + 10),
                "click", "--repeat", "2", "--delay", "80", "1"], check=True)
wait_until(lambda: any(c.getRoleName() == "scroll bar" and c.name == "Sampling Rate" and has(c, pyatspi.STATE_SHOWING)
                       for c in children(client)), "the double click opened no waveform view")
time.sleep(0.3)
compare("waveform", read_window(main, "waveform"))
# The rate's right arrow, clicked by its action, raises the time constant by one.
rate = find(main, "scroll bar", "Sampling Rate")
act(rate, "Scroll Right")
wait_until(lambda: rate.queryValue().currentValue == 132, "the action Scroll Right left the rate's bar at %g"
           % rate.queryValue().currentValue)

for title, keys in [("Amplify Sound", ["alt+c", "a"]), ("Echo", ["alt+c", "e"]), ("Filter Sound", ["alt+c", "f"])]:
    walk_dialog(title, keys, "Cancel")
print("every control of the main window and of the %d dialogs reads as it should" % (len(expected) - 2))
PY
status=$?
[ $status -eq 0 ] || fail "the walk failed"
echo "PASS"
