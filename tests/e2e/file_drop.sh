#!/usr/bin/env bash
# Drags files from another program (tests/e2e/drag_source.cpp) onto tavro under its own Xvfb,
# with the mouse as a user does (xdotool): one .VOC is taken as a copy and opened (its name read
# off the window with tesseract); two files, or a folder, are refused and leave the open file.
# Usage: file_drop.sh path/to/tavro (TAVRO_DRAG_SOURCE names the drag source)
set -uo pipefail
tavro=$(realpath "${1:?usage: file_drop.sh path/to/tavro}")
drag_source=${TAVRO_DRAG_SOURCE:?TAVRO_DRAG_SOURCE names the drag source program}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v tesseract >/dev/null || fail "tesseract is missing (scripts/install-deps.sh)"
source "$(dirname "$0")/common.bash"
on_failure() { echo "tavro said:"; cat "$work/tavro.log"; }
start_display

# A .VOC file: the header, one data block of 200 samples at 8000 Hz, the terminator.
make_voc() {
  {
    printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
    printf '\x01\xca\x00\x00\x83\x00'
    head -c 200 /dev/zero | tr '\0' '\200'
    printf '\x00'
  } >"$1"
}
make_voc "$work/HELLO.VOC"
make_voc "$work/OTHER.VOC"
mkdir "$work/FOLDER.VOC"

start_tavro
eval "$(xdotool getwindowgeometry --shell "$win")"
target_x=$((X + WIDTH / 2)) target_y=$((Y + HEIGHT * 2 / 3))

# Drags the URLs $@ from a new drag source's window onto the middle of tavro's; $answer is what
# the source was told ("copy", "move" or "refused").
drag() {
  "$drag_source" 860 600 "$@" >"$work/drag.out" 2>"$work/drag.err" &
  local source=$!
  pids+=($source)
  wait_window "Drag Source" >/dev/null || fail "the drag source did not show"
  sleep 0.3
  xdotool mousemove 920 640 mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((920 + (target_x - 920) * step / 8)) $((640 + (target_y - 640) * step / 8))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  for _ in $(seq 50); do [ -s "$work/drag.out" ] && break; sleep 0.1; done
  [ -s "$work/drag.out" ] || fail "the drag did not end: $(cat "$work/drag.err")"
  answer=$(cat "$work/drag.out")
  # The window takes the data from the source after the drop.
  wait "$source"
}

# Waits until the window shows the name $1; prints what it last read.
shows() {
  local seen=""
  for _ in $(seq 20); do
    seen=$(read_name "$win")
    grep -q "$1" <<<"$seen" && { echo "$seen"; return 0; }
    sleep 0.5
  done
  echo "$seen"
  return 1
}

drag "file://$work/HELLO.VOC"
[ "$answer" = copy ] || fail "the drop of HELLO.VOC was answered \"$answer\", not taken as a copy"
seen=$(shows HELLO.VOC) || fail "the window does not show HELLO.VOC after the drop; read: $seen"
[ -f "$work/HELLO.VOC" ] || fail "the dropped file is gone"
echo "one file: taken as a copy and opened"

drag "file://$work/OTHER.VOC" "file://$work/HELLO.VOC"
[ "$answer" = refused ] || fail "a drag of two files was answered \"$answer\""
drag "file://$work/FOLDER.VOC"
[ "$answer" = refused ] || fail "a drag of a folder was answered \"$answer\""
sleep 0.5
seen=$(shows HELLO.VOC) || fail "after the refused drags the window no longer shows HELLO.VOC; read: $seen"
grep -q OTHER <<<"$seen" && fail "a refused drag opened OTHER.VOC; read: $seen"
xdotool search --onlyvisible --name '^Tavro( Error)?$' >/dev/null && fail "a refused drag brought up a message box"
echo "two files, a folder: refused, HELLO.VOC stays"
echo PASS
