#!/usr/bin/env bash
# Starts tavro under its own Xvfb with a .VOC file as its argument, as a file manager's "Open
# with" does, and reads the file's name off the window (tesseract on a screenshot of the strip
# where the name is drawn); then with a missing file, whose message box names it; then with two.
# Usage: open_argument.sh path/to/tavro
set -uo pipefail
tavro=$(command -v "${1:?usage: open_argument.sh path/to/tavro}") || { echo "FAIL: no tavro at $1" >&2; exit 1; }
tavro=$(realpath "$tavro")
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v tesseract >/dev/null || fail "tesseract is missing (scripts/install-deps.sh)"
source "$(dirname "$0")/common.bash"
start_display

# A .VOC file: the header, one data block of 200 samples at 8000 Hz, the terminator.
voc=$work/HELLO.VOC
{
  printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
  printf '\x01\xca\x00\x00\x83\x00'
  head -c 200 /dev/zero | tr '\0' '\200'
  printf '\x00'
} >"$voc"

wait_visible() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep . && return 0
    sleep 0.1
  done
  return 1
}

(cd "$work" && exec "$tavro" HELLO.VOC) >"$work/tavro.log" 2>&1 &
pids+=($!)
win=$(wait_visible '^Multimedia Tavro$') || fail "no window titled \"Multimedia Tavro\" appeared"
close_greeting
seen=""
for _ in $(seq 20); do
  seen=$(read_name "$win")
  grep -q 'HELLO.VOC' <<<"$seen" && break
  sleep 0.5
done
grep -q 'HELLO.VOC' <<<"$seen" || fail "the window does not show HELLO.VOC; read: $seen"
echo "the window shows HELLO.VOC"
cp "$work/strip.png" "${TAVRO_SHOT_DIR:-$work}/open_argument.png" 2>/dev/null
kill "${pids[-1]}"

# Reads the text of the message box titled $1.
read_box() {
  local box
  box=$(wait_visible "^$1\$") || return 1
  eval "$(xdotool getwindowgeometry --shell "$box")"
  import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" "$work/box.png" || return 1
  convert "$work/box.png" -colorspace gray -scale 300% "$work/box-ocr.png"
  tesseract "$work/box-ocr.png" - --psm 6 2>/dev/null | tr '\n' ' '
}

# A missing file: the program starts, asks whether to look again, and after Cancel says it
# cannot open it.
"$tavro" "$work/gone.voc" >"$work/gone.log" 2>&1 &
pids+=($!)
close_greeting
text=$(read_box 'Tavro') || fail "no question \"Tavro\" for a missing file"
grep -q 'Cannot find file' <<<"$text" || fail "the question reads: $text"
xdotool key --clearmodifiers Escape
text=$(read_box 'Tavro Error') || fail "no message box \"Tavro Error\" after Cancel"
grep -q 'Error opening file gone.voc' <<<"$text" || fail "the message box reads: $text"
xdotool search --name '^Multimedia Tavro$' >/dev/null || fail "no main window behind the message"
echo "a missing file: asked, then \"Error opening file gone.voc\""

# More than one file: the usage, and exit status 2.
"$tavro" one.voc two.voc >"$work/two.out" 2>"$work/two.err"
code=$?
[ "$code" = 2 ] || fail "tavro with two files ended with $code, not 2"
grep -vx 'QStandardPaths:.*' "$work/two.err" | cmp -s - <(echo 'usage: tavro [FILE]') ||
  fail "tavro with two files says: $(cat "$work/two.err")"
echo "two files: \"usage: tavro [FILE]\", exit 2"
echo PASS
