#!/usr/bin/env bash
# The window program built with AddressSanitizer, run as a user runs it until it ends: under Xvfb
# it opens a .VOC, plays it to an ALSA file device, opens the waveform, amplifies the block,
# selects a stretch and copies it, and closes the window without saving. LeakSanitizer checks
# at the normal exit that everything the program made was given back; any report fails.
# Usage: exit_leak.sh path/to/tavro path/to/lsan.supp
set -uo pipefail
tavro=${1:?usage: exit_leak.sh path/to/tavro path/to/lsan.supp}
tavro=$(realpath "$tavro")
suppressions=$(realpath "${2:?usage: exit_leak.sh path/to/tavro path/to/lsan.supp}")
source "$(dirname "$0")/../e2e/common.bash"
on_failure() { [ -f "$work/tavro.log" ] && sed 's/^/tavro: /' "$work/tavro.log"; }
for tool in sox python3; do command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"; done
start_display
# What is played goes to a file.
cat >"$work/asound.conf" <<EOF
pcm.!default { type file slave.pcm "nulldev" file "$work/played.raw" format "raw" }
pcm.nulldev { type null }
EOF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0:exitcode=23
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
unset DBUS_SESSION_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus

# Gives the window titled $1 the focus and presses the keys $2...
answer() {
  local id
  id=$(wait_window "$1") || fail "no window titled \"$1\" appeared"
  xdotool windowfocus --sync "$id" 2>/dev/null
  sleep 0.5
  keys "${@:2}"
  wait_gone "$1" || fail "the window \"$1\" stayed open"
}

cd "$work" || fail "no work directory"
sox -n -r 8000 -b 8 -e unsigned-integer -c 1 tone.voc synth 0.5 sine 300 vol 0.6 || fail "sox made no tone"

# The program is slow under the sanitizer: each step waits for what it shows.
"$tavro" tone.voc >"$work/tavro.log" 2>&1 &
tavro_pid=$!
win=$(wait_window "Multimedia Tavro") || fail "no window titled \"Multimedia Tavro\" appeared"
close_greeting
xdotool windowfocus --sync "$win" 2>/dev/null
sleep 1

# The client area is the teal rectangle of the window.
import -window root "$work/shot.png" && convert "$work/shot.png" "$work/shot.ppm" || fail "no screenshot"
read -r left top W H <<<"$(python3 - "$work/shot.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
def px(x, y):
    i = 3 * (y * w + x)
    return tuple(pixels[i:i + 3])
teal = (0, 128, 128)
xs = [x for x in range(w) if px(x, h // 2) == teal] or [0]
ys = [y for y in range(h) if px(min(xs), y) == teal] or [0]
print(min(xs), min(ys), max(xs) + 1 - min(xs), max(ys) + 1 - min(ys))
PY
)"
[ "${W:-0}" -gt 400 ] && [ "${H:-0}" -gt 300 ] || fail "no client area found on the screen"

# Play: the whole block reaches the file device (4000 samples, as 16-bit frames or bytes).
xdotool mousemove $((left + W * 30 / 100)) $((top + H * 20 / 100)) click 1
played() { stat -c %s "$work/played.raw" 2>/dev/null || echo 0; }
for _ in $(seq 100); do [ "$(played)" -ge 4000 ] && break; sleep 0.1; done
[ "$(played)" -ge 4000 ] || fail "the block did not play to the file device"
sleep 1

# The waveform of the first block, then Amplify with the values its dialog opens with.
xdotool mousemove $((left + 5)) $((top + H * 55 / 100 + 10)) click --repeat 2 --delay 80 1
sleep 1
keys alt+c a
id=$(wait_window "Amplify Sound") || fail "Effects, Amplify shows no dialog"
sleep 0.5
# Its OK button's middle, 26 by 54 of the dialog's 113 by 67 units.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + WIDTH * 26 / 113)) $((Y + HEIGHT * 54 / 67)) click 1
wait_gone "Amplify Sound" || fail "OK did not close the Amplify dialog"
sleep 1

# A stretch of the box selected and copied.
drag_in_box 50 100 150 200
keys alt+e c
sleep 1

# Closing asks to save the changed file: No, and the program ends.
keys alt+F4
answer "Tavro" n
status=
for _ in $(seq 300); do
  kill -0 "$tavro_pid" 2>/dev/null || { wait "$tavro_pid"; status=$?; break; }
  sleep 0.1
done
[ -n "$status" ] || fail "the program did not end after its window closed"
grep -q "LeakSanitizer" "$work/tavro.log" && fail "LeakSanitizer reported leaks at exit"
grep -q "ERROR: AddressSanitizer\|runtime error:" "$work/tavro.log" && fail "the sanitizers reported an error"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
