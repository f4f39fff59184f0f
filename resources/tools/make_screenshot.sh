#!/usr/bin/env bash
# Makes resources/help/main_window.png, the help pages' picture of the main window: starts the
# built program under its own Xvfb with a sound device that takes anything (ALSA's null device),
# answers the first start's boxes (the About greeting, and any other, whose title it prints),
# inserts a New Data block (Edit, Insert New Block..., Down, Enter) so the file name shows, and
# crops the screenshot to the window. Given a FILE and an OUT, it starts the program with FILE,
# opens the waveform of its first block (a double click on its tile) and writes OUT (the README's
# picture). Usage: resources/tools/make_screenshot.sh build/shell/tavro [FILE OUT]
set -euo pipefail
tavro=$(realpath "${1:?usage: make_screenshot.sh path/to/tavro [FILE OUT]}")
file=${2:-}
out=${3:-$(cd "$(dirname "$0")/../help" && pwd)/main_window.png}
[ -z "$file" ] || file=$(realpath "$file")
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "make_screenshot.sh: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display") XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
printf 'pcm.!default { type null }\n' >"$work/asound.conf"
export ALSA_CONFIG_PATH=$work/asound.conf

# Presses Enter in each box the program shows (any window but the main one) until the main window
# shows with no box for 1.5 s, and a box titled $1, when given, has been answered.
answer_boxes() {
  local wanted=${1:-} quiet=0 box title
  for _ in $(seq 300); do
    box=""
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      title=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      [ "$title" = "Multimedia Tavro" ] || { box=$id; break; }
    done
    if [ -n "$box" ]; then
      if [ "$title" = "$wanted" ]; then wanted=""; else echo "answering the box \"$title\"" >&2; fi
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      sleep 0.3
      xdotool key Return
      sleep 0.5
      quiet=0
      continue
    fi
    win=$(xdotool search --onlyvisible --name '^Multimedia Tavro$' 2>/dev/null | head -n 1) || true
    [ -n "$win" ] && [ -z "$wanted" ] && quiet=$((quiet + 1))
    [ "$quiet" -ge 15 ] && return 0
    sleep 0.1
  done
  return 1
}

(cd "$work" && exec "$tavro" ${file:+"$file"}) >"$work/tavro.log" 2>&1 &
pids+=($!)
answer_boxes "About Tavro" || fail "no window, or no About box greeted"
xdotool windowfocus "$win"
sleep 0.5
import -window root "$work/shot.png"
# The client area is the teal rectangle; the first tile sits a little below its middle.
read -r W H left top <<<"$(convert "$work/shot.png" -fill black +opaque '#008080' -format '%@' info: | tr 'x+' '  ')"
[ "${W:-0}" -gt 300 ] || fail "no client area on the screenshot"
if [ -z "$file" ]; then
  xdotool key alt+e; sleep 0.5; xdotool key i; sleep 0.8
  xdotool key Down; sleep 0.2; xdotool key Return; sleep 0.8
else
  xdotool mousemove $((left + 5)) $((top + H * 55 / 100 + 10)) click --repeat 2 --delay 80 1
  sleep 1
  xdotool mousemove 1023 767
fi
answer_boxes || fail "a box stays open"
import -window root "$work/shot.png"
# The window is all that is not the black root.
convert "$work/shot.png" -trim +repage -resize 640x -strip -colors 64 "PNG8:$out"
echo "wrote $out"
