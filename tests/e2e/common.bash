# What the end-to-end scripts share: a work directory and the processes to end with it, a display
# of their own (Xvfb picks a free one, so the scripts may run side by side), the failure line,
# waiting for windows by title, and reading the file name off the window.
# Source it after `set -uo pipefail`; a script may define `on_failure` to print more on failure.

work=$(mktemp -d)
pids=()
# Python helpers imported from this folder (menu_bar.py) leave no __pycache__ in the checkout.
export PYTHONDONTWRITEBYTECODE=1
# The processes are waited for (a few seconds at most): an X server still shutting down removes
# its sockets and lock after the next script's server has taken the same display number.
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${xvfb_pid:-}" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "the X server of ${DISPLAY:-its display} has ended; it said:" >&2
    sed 's/^/Xvfb: /' "$work/xvfb.log" >&2
  fi
  if declare -F on_failure >/dev/null; then on_failure >&2; fi
  exit 1
}

# Starts Xvfb on a free display and points DISPLAY and the toolkit at it. A server that does not
# answer a client is replaced (up to three tries), so a test never starts on a dead display.
start_display() {
  local try
  for try in 1 2 3; do
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ -s "$work/display" ]; then
      export DISPLAY=:$(head -n 1 "$work/display")
      for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    echo "Xvfb try $try gave no display a client can reach; it said:" >&2
    sed 's/^/Xvfb: /' "$work/xvfb.log" >&2
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    [ "$try" = 3 ] && { xvfb_pid=""; fail "Xvfb did not start"; }
  done
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  # A sound device that takes anything, so that the first start's greeting plays.
  printf 'pcm.!default { type null }\n' >"$work/asound.conf"
  export ALSA_CONFIG_PATH=$work/asound.conf
}

# The first copy greets with the About box while its sound plays: OK closes it.
close_greeting() {
  local id
  id=$(wait_window "About Tavro") || fail "the About box did not greet"
  xdotool windowfocus --sync "$id" 2>/dev/null
  sleep 0.3
  xdotool key Return
  wait_gone "About Tavro" || fail "the About box did not close"
}

# Waits for a window whose title is exactly $1; prints its id.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits until no window has the title $1.
wait_gone() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
keys() { xdotool key --delay 80 "$@"; }

# Reads the words drawn in the client area of window $1 between 0.3 and 0.5 of its height, where
# the file name is (into $work/strip.png; tesseract).
read_name() {
  local win=$1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root -crop "${WIDTH}x$((HEIGHT / 5))+$X+$((Y + HEIGHT * 3 / 10))" "$work/strip.png" || return 1
  convert "$work/strip.png" -colorspace gray -scale 300% -threshold 25% "$work/strip-ocr.png"
  tesseract "$work/strip-ocr.png" - --psm 6 2>/dev/null | tr -d ' '
}

# Starts the program (its output in $work/tavro.log), closes its greeting and gives its window the
# focus; the window's id goes to $win.
start_tavro() {
  "$tavro" "$@" >"$work/tavro.log" 2>&1 &
  pids+=($!)
  win=$(wait_window "Multimedia Tavro") || fail "no window titled \"Multimedia Tavro\" appeared"
  close_greeting
  xdotool windowfocus "$win" 2>/dev/null
  sleep 0.5
}

# Opens the file $1 of the current directory through File, Open, typing its name.
open_by_name() {
  keys alt+f o
  wait_window "Open/Save Voice File" >/dev/null || fail "File, Open shows no dialog"
  sleep 0.5
  xdotool type --delay 60 "$1"
  keys Return
  wait_gone "Open/Save Voice File" || fail "the Open dialog stayed open"
  sleep 0.5
}

# Drags the left button across the waveform's box of the window whose client area lies at $left,
# $top and is $W by $H: from column $1 of the box through each further column given.
drag_in_box() {
  local x0 y dx
  x0=$(python3 -c "print(int($W * 0.0625 - 5))")
  y=$((top + H * 85 / 100))
  xdotool mousemove $((left + x0 + $1)) $y mousedown 1
  shift
  sleep 0.2
  for dx in "$@"; do xdotool mousemove $((left + x0 + dx)) $y; sleep 0.1; done
  xdotool mouseup 1
  sleep 0.5
}
