#!/usr/bin/env bash
# While "File exists. Overwrite?" is up, requests to end the program that still reach the main
# window are refused, as by a window that takes no input while its question runs: File, Exit
# chosen over AT-SPI as a screen reader does, and the window manager's close (WM_DELETE_WINDOW).
# The file keeps its bytes and the question stays; after Cancel the program runs on with its
# document, and a close then ends it with status 0.
set -uo pipefail
tavro=$(realpath "${1:?usage: close_during_question.sh path/to/tavro}")
fail() { echo "FAIL: $*" >&2; exit 1; }
bus_modules="pyatspi, Xlib"
source "$(dirname "$0")/private_bus.bash"

source "$(dirname "$0")/common.bash"
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
on_failure() { echo "--- tavro's output:"; cat "$work/tavro.log"; }

# The document: a .VOC file with one data block of 51,200 samples; the file it is saved onto.
{
  printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
  printf '\x01\x02\xc8\x00\x83\x00'
  head -c 51200 /dev/zero | tr '\0' '\200'
  printf '\x00'
} >"$work/song.voc"
head -c 51200 /dev/urandom >"$work/taken.wav"
cp "$work/taken.wav" "$work/taken.before"

(cd "$work" && exec "$tavro" song.voc) >"$work/tavro.log" 2>&1 &
tavro_pid=$!
pids+=($tavro_pid)
win=$(wait_window "Multimedia Tavro") || fail "no window titled \"Multimedia Tavro\" appeared"
close_greeting
xdotool windowfocus "$win" 2>/dev/null
sleep 0.5

keys alt+f a
wait_window "Open/Save Voice File" >/dev/null || fail "File, Save As shows no dialog"
sleep 0.5
xdotool type --delay 60 taken.wav
keys Return
# The question's box (the program's leader window is also called "tavro", unmapped).
box_up() { [ -n "$(xdotool search --onlyvisible --name '^Tavro$' 2>/dev/null)" ]; }
for _ in $(seq 100); do box_up && break; sleep 0.1; done
box_up || fail "Save As onto taken.wav does not ask \"File exists. Overwrite?\""
sleep 0.5

# The question must still be up, the file untouched and the program running.
still_asking() {
  sleep 1.5
  cmp -s "$work/taken.wav" "$work/taken.before" ||
    fail "$1 changed taken.wav under its question ($(stat -c %s "$work/taken.wav") bytes now)"
  kill -0 "$tavro_pid" 2>/dev/null || fail "$1 ended the program under its question"
  box_up || fail "$1 ended the question without an answer"
}

PYTHONPATH="$(dirname "$0")" "$python" - <<'PY' || fail "File, Exit could not be run over AT-SPI"
from menu_bar import children, find_menu_bar
bar = find_menu_bar()
file_menu = next(m for m in children(bar) if m.name == "File")
exit_item = next(i for i in children(children(file_menu)[0]) if i.name == "Exit")
exit_item.queryAction().doAction(0)
PY
still_asking "File, Exit over AT-SPI"
echo "File, Exit over AT-SPI during the question: refused"

# WM_DELETE_WINDOW, as a window manager sends it when the frame's close button is pressed.
wm_close() {
  "$python" - "$1" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0])))
d.flush()
PY
}
wm_close "$win" || fail "could not send WM_DELETE_WINDOW"
still_asking "The window manager's close"
echo "the window manager's close during the question: refused"

# Cancel: nothing is written, the program runs on; a close now ends it.
PYTHONPATH="$(dirname "$0")" "$python" - <<'PY' || fail "Cancel could not be pressed over AT-SPI"
import time
import pyatspi
from menu_bar import children
def find(acc, role, name):
    if acc.getRole() == role and acc.name == name:
        return acc
    for child in children(acc):
        found = find(child, role, name)
        if found:
            return found
for _ in range(100):
    apps = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "tavro"]
    boxes = [w for a in apps for w in children(a) if w.name == "Tavro"]
    if boxes:
        find(boxes[0], pyatspi.ROLE_PUSH_BUTTON, "Cancel").queryAction().doAction(0)
        break
    time.sleep(0.1)
else:
    raise SystemExit("no question \"Tavro\" over AT-SPI")
PY
for _ in $(seq 50); do box_up || break; sleep 0.1; done
box_up && fail "Cancel did not answer the question"
sleep 0.5
cmp -s "$work/taken.wav" "$work/taken.before" || fail "Cancel wrote taken.wav"
kill -0 "$tavro_pid" 2>/dev/null || fail "the program ended after Cancel"
wm_close "$win" || fail "could not send WM_DELETE_WINDOW"
for _ in $(seq 50); do kill -0 "$tavro_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$tavro_pid" 2>/dev/null && fail "a close after the question did not end the program"
wait "$tavro_pid"
status=$?
[ $status -eq 0 ] || fail "the program ended with status $status"
cmp -s "$work/taken.wav" "$work/taken.before" || fail "taken.wav changed at the end"
echo "PASS"
