#!/usr/bin/env bash
# Opens a .VOC file made by sox, double-clicks its data tile with xdotool to open the waveform,
# drags a selection across the box, and checks on a screenshot that exactly that stretch of the
# box is inverted. The screenshot is kept in $TAVRO_E2E_SHOTS when that names a directory.
set -uo pipefail
tavro=${1:?usage: waveform.sh path/to/tavro}
tavro=$(realpath "$tavro")
source "$(dirname "$0")/common.bash"
on_failure() { [ -f "$work/tavro.log" ] && sed 's/^/tavro: /' "$work/tavro.log"; }
command -v sox >/dev/null || fail "sox is needed to make the file"
command -v python3 >/dev/null || fail "python3 is needed to read the screenshot"
start_display

screenshot() {
  import -window root "$work/$1.png" || fail "no screenshot"
  [ -n "${TAVRO_E2E_SHOTS:-}" ] && [ -d "$TAVRO_E2E_SHOTS" ] && cp "$work/$1.png" "$TAVRO_E2E_SHOTS/"
  convert "$work/$1.png" "$work/$1.ppm" || fail "cannot convert the screenshot"
}
# Runs a check on the screenshot $1 (as PPM); prints what it prints.
check() {
  python3 - "$work/$1.ppm" "${@:2}" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
def px(x, y):
    i = 3 * (y * w + x)
    return tuple(pixels[i:i + 3])
teal = (0, 128, 128)
# The client area is the teal rectangle: the background shows at its corners.
xs = [x for x in range(w) if px(x, h // 2) == teal] or [0]
left, right = min(xs), max(xs) + 1
ys = [y for y in range(h) if px(left, y) == teal] or [0]
top, bottom = min(ys), max(ys) + 1
W, H = right - left, bottom - top
what = sys.argv[2]
if what == 'client':
    print(left, top, W, H)
elif what == 'selection':
    x0, y0 = int(W * 0.0625 - 5), int(H * 0.6666666666666666 - 5)
    row = top + y0 + 2  # above the trace of a sound at 0.8 of full scale
    inverted = (255, 127, 127)
    cols = [x - left - x0 for x in range(left, right) if px(x, row) == inverted]
    print(min(cols) if cols else -1, max(cols) + 1 if cols else -1, len(cols))
PY
}

cd "$work" || fail "no work directory"
sox -n -r 8000 -b 8 -e unsigned-integer -c 1 tone.voc synth 1 sine 300 vol 0.8 || fail "sox made no tone"

start_tavro
open_by_name tone.voc

screenshot overview
read -r left top W H <<<"$(check overview client)"
[ "${W:-0}" -gt 400 ] && [ "${H:-0}" -gt 300 ] || fail "no client area found on the screenshot"

# Double-click the first tile: the data block opens.
xdotool mousemove $((left + 5)) $((top + H * 55 / 100 + 10)) click --repeat 2 --delay 80 1
sleep 0.7

# Drag from 100 to 300 columns into the box.
drag_in_box 100 150 250 300

screenshot selection
read -r first end count <<<"$(check selection selection)"
echo "inverted columns $first to $end (exclusive) of the box, $count in the row"
# The stretch from the press to the release, to within the one column of float truncation.
[ "$first" -ge 99 ] && [ "$first" -le 101 ] || fail "the highlight starts at column $first, not 100"
[ "$end" -ge 300 ] && [ "$end" -le 302 ] || fail "the highlight ends at column $end, not 301"
[ "$count" -eq $((end - first)) ] || fail "the highlight has gaps: $count of $((end - first)) columns"

xdotool windowfocus "$win" 2>/dev/null
keys alt+F4
wait_gone "Multimedia Tavro" || fail "the window did not close"
echo "PASS"
