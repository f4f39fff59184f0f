#!/usr/bin/env bash
# Types the desktop's shortcuts into tavro under its own Xvfb with real key events (xdotool):
# Ctrl+O opens the Open dialog, Ctrl+Shift+S does nothing without a file (Save As is grayed), F1
# opens the help window, and Ctrl+Q ends the program with status 0.
# Usage: shortcuts.sh path/to/tavro
set -uo pipefail
tavro=$(realpath "${1:?usage: shortcuts.sh path/to/tavro}")
source "$(dirname "$0")/common.bash"
on_failure() { echo "tavro said:"; cat "$work/tavro.log"; }
start_display
start_tavro
tavro_pid=${pids[-1]}

focus() { xdotool windowfocus --sync "$win" 2>/dev/null; sleep 0.3; }

focus
xdotool key ctrl+o
wait_window "Open/Save Voice File" >/dev/null || fail "Ctrl+O shows no Open dialog"
sleep 0.3
xdotool key Escape
wait_gone "Open/Save Voice File" || fail "the Open dialog stayed open"
echo "Ctrl+O: the Open dialog"

focus
xdotool key ctrl+shift+s
sleep 1
xdotool search --onlyvisible --name '^Open/Save Voice File$' >/dev/null &&
  fail "Ctrl+Shift+S opened the dialog while Save As is grayed"
echo "Ctrl+Shift+S without a file: nothing"

focus
xdotool key F1
wait_window "Tavro Help" >/dev/null || fail "F1 shows no help window"
echo "F1: the help window"

focus
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$tavro_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$tavro_pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
wait "$tavro_pid"
code=$?
[ "$code" = 0 ] || fail "after Ctrl+Q the program ended with $code"
echo "Ctrl+Q: the program ends with 0"
echo PASS
