#!/usr/bin/env bash
# The system clipboard shared with other programs, under Xvfb: a selection copied in tavro reads
# back with xclip as a valid WAV (checked with sox) under each wave type; a WAV that xclip puts
# on the clipboard pastes into the open block (saved and counted with sox); text put there by
# another program grays Paste, Merge, Play Clipboard and Clear Clipboard (read over AT-SPI).
set -uo pipefail
tavro=${1:?usage: clipboard.sh path/to/tavro}
tavro=$(realpath "$tavro")
source "$(dirname "$0")/private_bus.bash"
source "$(dirname "$0")/common.bash"
on_failure() { [ -f "$work/tavro.log" ] && sed 's/^/tavro: /' "$work/tavro.log"; }
for tool in xclip sox; do command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"; done
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/install-deps.sh)"
start_display
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

# The clipboard items of the Edit menu as "Paste + Merge - ...", read as a screen reader does.
edit_menu() {
  PYTHONPATH="$(dirname "$0")" "$python" - <<'PY'
import sys
from menu_bar import children, find_menu_bar, sensitive
bar = find_menu_bar(100)
if bar is None:
    sys.exit(1)
edit = next(m for m in children(bar) if m.name == "Edit")
items = {i.name: i for i in children(children(edit)[0])}
print(" ".join(name + (" +" if sensitive(items[name]) else " -")
               for name in ("Paste", "Merge", "Play Clipboard", "Clear Clipboard")))
PY
}
# Waits until the Edit menu reads $1.
expect_edit_menu() {
  local now=""
  for _ in $(seq 30); do
    now=$(edit_menu) && [ "$now" = "$1" ] && return 0
    sleep 0.2
  done
  fail "the Edit menu reads \"$now\", not \"$1\""
}

cd "$work" || fail "no work directory"
sox -n -r 8000 -b 8 -e unsigned-integer -c 1 tone.voc synth 1 sine 300 vol 0.8 || fail "sox made no tone"
sox -n -r 8000 -b 8 -e unsigned-integer -c 1 other.wav synth 0.25 square 500 vol 0.5 || fail "sox made no wav"
sox tone.voc -t raw tone.raw || fail "sox cannot read the tone back"

start_tavro
open_by_name tone.voc

# The client area's place: the window's geometry less the menu bar, found on a screenshot as
# the teal background.
import -window root shot.png && convert shot.png shot.ppm || fail "no screenshot"
read -r left top W H <<<"$("$python" - shot.ppm <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h, pixels = int(parts[1]), int(parts[2]), parts[4]
px = lambda x, y: tuple(pixels[3 * (y * w + x):3 * (y * w + x) + 3])
teal = (0, 128, 128)
xs = [x for x in range(w) if px(x, h // 2) == teal] or [0]
ys = [y for y in range(h) if px(min(xs), y) == teal] or [0]
print(min(xs), min(ys), max(xs) + 1 - min(xs), max(ys) + 1 - min(ys))
PY
)"
[ "${W:-0}" -gt 400 ] || fail "no client area found on the screenshot"

# Open the data block and select from column 100 to 300 of the box.
xdotool mousemove $((left + 5)) $((top + H * 55 / 100 + 10)) click --repeat 2 --delay 80 1
sleep 0.7
drag_in_box 100 150 250 300

# Copy: the clipboard holds a WAV of that stretch under every wave type.
xdotool windowfocus "$win" 2>/dev/null
keys alt+e c
sleep 0.5
targets=$(xclip -selection clipboard -t TARGETS -o) || fail "xclip reads no targets"
for type in audio/wav audio/x-wav audio/vnd.wave; do
  grep -qx "$type" <<<"$targets" || fail "the clipboard does not offer $type: $targets"
done
xclip -selection clipboard -t audio/wav -o >copied.wav || fail "xclip reads no audio/wav"
[ "$(sox --i -r copied.wav)" = 8000 ] || fail "the copy's rate is $(sox --i -r copied.wav)"
[ "$(sox --i -c copied.wav)" = 1 ] && [ "$(sox --i -b copied.wav)" = 8 ] || fail "the copy is not 8-bit mono"
copied=$(sox --i -s copied.wav)
echo "copied $copied samples as a WAV"
[ "$copied" -gt 1000 ] && [ "$copied" -lt 3000 ] || fail "the copy holds $copied samples, not about 1800"
sox copied.wav -t raw copied.raw || fail "sox cannot read the copy"
"$python" -c "import sys; sys.exit(open('copied.raw','rb').read() not in open('tone.raw','rb').read())" ||
  fail "the copied samples are no stretch of the tone"
expect_edit_menu "Paste + Merge + Play Clipboard + Clear Clipboard +"

# Another program's WAV pastes at the selection start.
xclip -quiet -selection clipboard -t audio/wav -i other.wav >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
expect_edit_menu "Paste + Merge + Play Clipboard + Clear Clipboard +"
xdotool windowfocus "$win" 2>/dev/null
keys alt+e p
sleep 0.5
import -window root pasted.png || fail "no screenshot"
[ -n "${TAVRO_E2E_SHOTS:-}" ] && [ -d "$TAVRO_E2E_SHOTS" ] && cp pasted.png "$TAVRO_E2E_SHOTS/"
keys alt+f a
wait_window "Open/Save Voice File" >/dev/null || fail "File, Save As shows no dialog"
sleep 0.5
xdotool type --delay 60 "pasted.voc"
keys Return
wait_gone "Open/Save Voice File" || fail "the Save As dialog stayed open"
sleep 0.5
[ -f pasted.voc ] || fail "nothing was saved"
total=$(sox pasted.voc -t raw - | wc -c)
echo "after the paste: $total samples"
[ "$total" = 10000 ] || fail "the block holds $total samples, not 8000 + 2000"

# Text from another program: the clipboard items gray.
echo "not a sound" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
pids+=($!)
expect_edit_menu "Paste - Merge - Play Clipboard - Clear Clipboard -"

xdotool windowfocus "$win" 2>/dev/null
keys alt+F4
sleep 0.5
# A changed document asks to be saved first: no.
[ -n "$(xdotool search --name '^Tavro$' 2>/dev/null)" ] && keys n
wait_gone "Multimedia Tavro" || fail "the window did not close"
echo "PASS"
