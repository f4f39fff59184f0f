#!/usr/bin/env bash
# Makes resources/help/main_window.png, the help pages' picture of the main window: starts the
# built program under its own Xvfb, inserts a New Data block (Edit, Insert New Block..., Down,
# Enter) so the file name shows, and crops the screenshot to the window. Given a FILE and an OUT,
# it starts the program with FILE to open instead and writes OUT (the README's picture).
# Usage: resources/tools/make_screenshot.sh build/shell/tavro [FILE OUT]
set -euo pipefail
tavro=${1:?usage: make_screenshot.sh path/to/tavro [FILE OUT]}
file=${2:-}
out=${3:-$(cd "$(dirname "$0")/../help" && pwd)/main_window.png}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
display=""
for n in $(seq 91 199); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ -n "$file" ]; then "$tavro" "$file" >/dev/null 2>&1 & else "$tavro" >/dev/null 2>&1 & fi
pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Multimedia Tavro$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window" >&2; exit 1; }
sleep 1
if [ -z "$file" ]; then
  xdotool windowfocus "$win"; sleep 0.3
  xdotool key alt+e; sleep 0.5; xdotool key i; sleep 0.8
  xdotool key Down; sleep 0.2; xdotool key Return; sleep 0.8
fi
import -window root "$work/shot.png"
# The window is all that is not the black root.
convert "$work/shot.png" -trim +repage -resize 640x -strip -colors 64 "PNG8:$out"
echo "wrote $out"
