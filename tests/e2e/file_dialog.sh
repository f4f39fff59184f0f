#!/usr/bin/env bash
# Opens a .WAV file made by sox through File, Open with keystrokes only (the .WAV button, the
# name, Enter), saves it as a .VOC file through File, Save As, and checks with sox that the
# samples saved are the samples opened. Screenshots of both dialogs are kept in $TAVRO_E2E_SHOTS
# when that names a directory.
set -uo pipefail
tavro=${1:?usage: file_dialog.sh path/to/tavro}
tavro=$(realpath "$tavro")
source "$(dirname "$0")/common.bash"
on_failure() { [ -f "$work/tavro.log" ] && sed 's/^/tavro: /' "$work/tavro.log"; }
command -v sox >/dev/null || fail "sox is needed to make and check the files"
start_display

shot() { [ -n "${TAVRO_E2E_SHOTS:-}" ] && [ -d "$TAVRO_E2E_SHOTS" ] && import -window root "$TAVRO_E2E_SHOTS/$1.png"; }

mkdir "$work/Sound Files"
cd "$work/Sound Files" || fail "no work directory"
sox -n -r 8000 -b 8 -e unsigned-integer -c 1 tone.wav synth 0.5 sine 440 vol 0.5 || fail "sox made no tone"

start_tavro

# File, Open. In the dialog the entry has the focus; Tab goes on to the list, OK, Cancel, .VOC
# and .WAV, whose Space checks it; Shift+Tab goes back to the entry.
keys alt+f o
dialog=$(wait_window "Open/Save Voice File") || fail "File, Open shows no dialog"
sleep 0.5
keys Tab Tab Tab Tab Tab space shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type --delay 60 "tone.wav"
sleep 0.3
shot open-dialog
keys Return
wait_gone "Open/Save Voice File" || fail "the Open dialog stayed open"
sleep 0.5

shot opened
# File, Save As, as a .VOC file (the button checked for the .voc pattern).
xdotool windowfocus "$win" 2>/dev/null
sleep 0.3
keys alt+f a
wait_window "Open/Save Voice File" >/dev/null || fail "File, Save As shows no dialog"
sleep 0.5
xdotool type --delay 60 "copy.voc"
sleep 0.3
shot save-dialog
keys Return
wait_gone "Open/Save Voice File" || fail "the Save As dialog stayed open"
for _ in $(seq 50); do [ -s copy.voc ] && break; sleep 0.1; done
[ -s copy.voc ] || fail "Save As wrote no copy.voc"

head -c 20 copy.voc | grep -q "Creative Voice File" || fail "copy.voc is not a Creative Voice File"
sox tone.wav -t raw -e unsigned-integer -b 8 "$work/opened.raw" || fail "sox cannot read tone.wav"
sox -t voc copy.voc -t raw -e unsigned-integer -b 8 "$work/saved.raw" || fail "sox cannot read copy.voc"
cmp -s "$work/opened.raw" "$work/saved.raw" || fail "the samples of copy.voc differ from those of tone.wav"
[ "$(soxi -r copy.voc)" = 8000 ] || fail "copy.voc plays at $(soxi -r copy.voc) Hz, not 8000"
echo "opened tone.wav as .WAV, saved copy.voc: $(stat -c %s "$work/saved.raw") samples equal"

# Saved: the Close command asks nothing and ends the program.
xdotool windowfocus "$win" 2>/dev/null
sleep 0.3
keys alt+F4
wait_gone "Multimedia Tavro" || fail "the window did not close"
echo "PASS"
