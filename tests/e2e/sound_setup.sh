#!/usr/bin/env bash
# Starts tavro under its own Xvfb and a private D-Bus session with ALSA configurations that define
# no device (empty, missing, broken, only a control): each time the program stays up, its greeting
# says over AT-SPI that there is no such sound device, Settings, Hardware lists only "<none>" on
# both sides, and the window then closes with exit status 0.
set -uo pipefail
tavro=${1:?usage: sound_setup.sh path/to/tavro}
source "$(dirname "$0")/private_bus.bash"

source "$(dirname "$0")/common.bash"
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

# What AT-SPI shows of the program's window titled $1: each text of its labels and list entries.
texts_of() {
  PYTHONPATH="$(dirname "$0")" "$python" - "$1" <<'PY'
import sys, time
import pyatspi
from menu_bar import children

def walk(acc, out):
    if acc.getRoleName() in ("label", "list item", "combo box") and acc.name:
        out.append(acc.getRoleName() + ": " + acc.name)
    for c in children(acc):
        walk(c, out)

for _ in range(100):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "tavro":
            continue
        for frame in children(app):
            if frame.name == sys.argv[1]:
                out = []
                walk(frame, out)
                print("\n".join(out))
                sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}

printf 'ctl.!default { type hw card 31 }\n' >"$work/control.conf"
: >"$work/empty.conf"
printf 'pcm.!default { type null \n' >"$work/broken.conf"
for config in empty missing broken control; do
  export ALSA_CONFIG_PATH=$work/$config.conf HOME=$work/home-$config
  mkdir -p "$HOME"
  "$tavro" >"$work/tavro-$config.log" 2>&1 &
  pid=$!
  pids+=($pid)
  on_failure() { cat "$work/tavro-$config.log"; }
  wait_window "Tavro Error" >/dev/null || fail "$config configuration: the greeting shows no device error"
  sleep 0.5
  texts_of "Tavro Error" | grep -qxF "label: There is no such sound device. Choose a device with Settings, Hardware." \
    || fail "$config configuration: the error box says $(texts_of 'Tavro Error' | tr '\n' '|')"
  xdotool windowfocus --sync "$(wait_window "Tavro Error")" 2>/dev/null
  keys Return
  close_greeting
  kill -0 "$pid" 2>/dev/null || fail "$config configuration: the program ended"
  win=$(wait_window "Multimedia Tavro") || fail "$config configuration: no main window"
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
  keys alt+s Return
  wait_window "Sound Device Settings" >/dev/null || fail "$config configuration: Settings, Hardware shows no dialog"
  sleep 0.5
  listed=$(texts_of "Sound Device Settings" | grep -E '^(list item|combo box):' | sort | uniq -c | tr -s ' ')
  [ "$listed" = "$(printf ' 2 combo box: <none>\n 2 list item: <none>')" ] \
    || fail "$config configuration: the device lists hold $(echo "$listed" | tr '\n' '|')"
  keys Escape
  wait_gone "Sound Device Settings" || fail "$config configuration: the dialog stayed open"
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
  keys alt+F4
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$config configuration: Alt+F4 did not close the window"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "$config configuration: the program ended with status $status"
  echo "$config configuration: no devices, the error shown, the lists hold \"<none>\", exit 0"
done
echo "PASS"
