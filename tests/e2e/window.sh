#!/usr/bin/env bash
# Starts tavro under its own Xvfb, finds the window "Multimedia Tavro", checks the teal
# background and the four transport buttons on a screenshot, closes it with the system Close
# command (Alt+F4, which the window itself handles when no window manager runs), checks that a
# second copy starts beside the first, and that without a display it says so in one line.
set -uo pipefail
tavro=${1:?usage: window.sh path/to/tavro}
source "$(dirname "$0")/common.bash"
start_display

# Waits for `count` windows titled "Multimedia Tavro"; prints their ids.
wait_windows() {
  local count=$1 ids=""
  for _ in $(seq 100); do
    ids=$(xdotool search --name '^Multimedia Tavro$' 2>/dev/null)
    [ "$(printf '%s\n' "$ids" | grep -c .)" -ge "$count" ] && { printf '%s\n' "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}

# Colour of the screenshot pixel at x, y as "r,g,b".
pixel() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# Waits until the process ends; prints its exit code.
wait_exit() {
  local pid=$1
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo $?; return 0; fi
    sleep 0.1
  done
  echo timeout
}

# Sends Alt+F4 to the window, again if the key went astray while the focus was still moving.
close_window() {
  local attempt
  for attempt in 1 2 3; do
    xdotool windowfocus "$1" 2>/dev/null
    sleep 0.3
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 20); do
      xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
}

"$tavro" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
win=$(wait_windows 1) || fail "no window titled \"Multimedia Tavro\" appeared"
close_greeting
eval "$(xdotool getwindowgeometry --shell "$win")"
if command -v xprop >/dev/null; then
  xprop -id "$win" _NET_WM_ICON | grep -q CARDINAL || fail "the window has no icon"
fi
echo "window $win at $X,$Y size ${WIDTH}x$HEIGHT"

teal=0,128,128
problem=""
# Checks a screenshot for the teal background and the four buttons; sets `problem` if not.
check_screenshot() {
  problem=""
  import -window root "$work/shot.png" || { problem="no screenshot"; return 1; }
  # The client area starts below the menu bar: the first teal pixel down the left edge.
  local menu="" dy point x y button colour r g b
  for dy in $(seq 0 80); do
    if [ "$(pixel $((X + 3)) $((Y + dy)))" = "$teal" ]; then menu=$dy; break; fi
  done
  [ -n "$menu" ] || { problem="no teal background at the left edge of the window"; return 1; }
  top=$((Y + menu))
  cw=$WIDTH
  ch=$((HEIGHT - menu))
  # Background samples: beside the buttons, below the divider, near the bottom corners.
  for point in "0.40 0.20" "0.60 0.20" "0.10 0.60" "0.50 0.90" "0.02 0.98" "0.98 0.98"; do
    set -- $point
    x=$(awk -v a="$1" -v w="$cw" -v o="$X" 'BEGIN { printf "%d", o + a * w }')
    y=$(awk -v a="$2" -v h="$ch" -v o="$top" 'BEGIN { printf "%d", o + a * h }')
    colour=$(pixel "$x" "$y")
    [ "$colour" = "$teal" ] || { problem="background at $point is $colour, not teal"; return 1; }
  done
  # The four buttons: light faces at the centres of Play, Stop, Record (0.15-0.25 of the height)
  # and Pause (0.27-0.37).
  for button in "Play 0.30 0.20" "Stop 0.50 0.20" "Record 0.70 0.20" "Pause 0.50 0.32"; do
    set -- $button
    x=$(awk -v a="$2" -v w="$cw" -v o="$X" 'BEGIN { printf "%d", o + a * w }')
    y=$(awk -v a="$3" -v h="$ch" -v o="$top" 'BEGIN { printf "%d", o + a * h }')
    colour=$(pixel "$x" "$y")
    IFS=, read -r r g b <<<"$colour"
    [ "$r" -ge 150 ] && [ "$g" -ge 150 ] && [ "$b" -ge 150 ] || { problem="no $1 button face at $x,$y ($colour)"; return 1; }
  done
}
# A busy machine may take a while to paint: look again for up to ten seconds.
for _ in $(seq 20); do check_screenshot && break; sleep 0.5; done
[ -z "$problem" ] || fail "$problem"
echo "client area from y=$top, ${cw}x$ch: background and buttons found"

# A second copy for the same user and display starts beside the first.
"$tavro" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
wins=$(wait_windows 2) || fail "the second copy shows no window"
second_win=$(printf '%s\n' "$wins" | grep -vx "$win" | head -n 1)
[ -n "$second_win" ] || fail "cannot tell the second window apart"
close_window "$second_win"
code=$(wait_exit $second)
[ "$code" = 0 ] || fail "the second copy did not end with code 0 after Alt+F4 (got $code): $(tail -n 40 "$work/second.log")"
kill -0 $first 2>/dev/null || fail "closing the second copy ended the first"

close_window "$win"
code=$(wait_exit $first)
[ "$code" = 0 ] || fail "tavro did not end with code 0 after the Close command (got $code): $(tail -n 40 "$work/first.log" 2>/dev/null)"
[ -z "$(xdotool search --name '^Multimedia Tavro$' 2>/dev/null)" ] || fail "a window is still there"
echo "closed through the Close command"

# No display: one line saying so, and a failure code.
env -u DISPLAY "$tavro" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
[ "$code" -ne 0 ] || fail "without a display tavro ended with code 0"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "without a display tavro printed: $(cat "$work/nodisplay.err")"
grep -qi 'display' "$work/nodisplay.err" || fail "the message does not mention the display"
[ ! -s "$work/nodisplay.out" ] || fail "output on stdout without a display"
echo "PASS"
