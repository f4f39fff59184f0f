#!/usr/bin/env bash
# A screen reader's user opens a .WAV file: File, Open by its keys; in the dialog the ".WAV"
# button's action over AT-SPI (the procedure checks it and lists *.WAV), the list line's action
# (its name goes into the entry), the entry's focus action, the name typed, the "OK" button's
# action. The file opens as a .WAV file (no message box, such as
# "Bad file header block!" for a .WAV read as .VOC), and the block value field reads its number
# of samples (2000) over AT-SPI.
set -uo pipefail
tavro=${1:?usage: wav_by_screen_reader.sh path/to/tavro}
tavro=$(realpath "$tavro")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v sox >/dev/null || fail "sox is needed to make the file"
source "$(dirname "$0")/private_bus.bash"

source "$here/common.bash"
on_failure() { [ -f "$work/tavro.log" ] && sed 's/^/tavro: /' "$work/tavro.log"; }
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

cd "$work" || fail "no work directory"
sox -n -r 8000 -b 8 -e unsigned-integer -c 1 tone.wav synth 0.25 sine 440 vol 0.5 || fail "sox made no tone"

start_tavro
keys alt+f o

PYTHONPATH="$here" "$python" - <<'PY'
import subprocess, time
import pyatspi
from accessible_tree import act, children, fail, find, has, text_of, wait_gone, wait_until, window

dialog = window("dialog", "Open/Save Voice File")
if dialog is None:
    fail("File, Open shows no dialog over AT-SPI")
voc, wav = find(dialog, "radio button", ".VOC"), find(dialog, "radio button", ".WAV")
entry = find(dialog, "text", "Open File Name:")
files = find(dialog, "list", "Files in")
checked = lambda acc: has(acc, pyatspi.STATE_CHECKED)

act(wav, "Toggle")
wait_until(lambda: checked(wav) and not checked(voc), "the .WAV button's action did not check it")
wait_until(lambda: text_of(entry) == "*.WAV", "the entry reads %r, not *.WAV" % text_of(entry))
wait_until(lambda: [item.name for item in children(files)][:1] == ["tone.wav"], "the list does not show tone.wav first")
print(".WAV checked by its action; the entry reads *.WAV; the list shows tone.wav")

# Choosing the line by its action puts the name into the entry, as a click on it does.
act(children(files)[0], "Toggle")
wait_until(lambda: text_of(entry) == "tone.wav", "choosing the line left the entry reading %r" % text_of(entry))

act(entry, "SetFocus")
wait_until(lambda: has(entry, pyatspi.STATE_FOCUSED), "the entry's action did not give it the focus")
subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], check=True)
subprocess.run(["xdotool", "type", "--delay", "60", "tone.wav"], check=True)
wait_until(lambda: text_of(entry) == "tone.wav", "the entry reads %r after typing" % text_of(entry))
act(find(dialog, "push button", "OK"), "Press")
if not wait_gone("dialog", "Open/Save Voice File"):
    fail("the OK button's action did not close the dialog")

# Nothing to answer: no box came up.
time.sleep(0.5)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "tavro":
        for top in children(app):
            if top.getRoleName() != "frame" and has(top, pyatspi.STATE_SHOWING):
                said = [c.name for c in children(top) if c.getRoleName() == "label"]
                fail("opening tone.wav brought up %s \"%s\": %s" % (top.getRoleName(), top.name, said))

main = window("frame", "Multimedia Tavro")
field = find(main, "label", "Data Block, bytes long")
wait_until(lambda: text_of(field) == "2000", "the block value field reads %r, not 2000" % text_of(field))
print("tone.wav opened as .WAV; the block value field \"%s\" reads %s" % (field.name, text_of(field)))
PY
status=$?
[ $status -eq 0 ] || fail "the screen reader could not open the .WAV file"
echo "PASS"
