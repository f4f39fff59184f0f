#!/usr/bin/env bash
# What a save does to its target, through tavro-cli convert: outputs too large for a .WAV header
# or for the disk are refused at once.
# Usage: bash saving.sh /path/to/tavro-cli
set -u
export LC_ALL=C
CLI=$(realpath "${1:?usage: saving.sh /path/to/tavro-cli}")
[ -x "$CLI" ] || { echo "no tavro-cli at $1"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILURES=0

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
listing() { ls -A "$1" | sort | tr '\n' ' '; }

# expect_error TEXT ARGS...: tavro-cli ends with status 1 and TEXT alone on standard error.
expect_error() {
    local text=$1
    shift
    "$CLI" "$@" >out.txt 2>err.txt
    local rc=$?
    [ "$rc" -eq 1 ] || fail "$*: exit $rc, expected 1"
    printf '%s\n' "$text" | cmp -s - err.txt || fail "$*: stderr '$(cat err.txt)', expected '$text'"
}

# --- A 65,535-sample silence in a repeat section played 65,536 times: 4,318,560,256 samples, more
# than a .WAV header states; refused before anything is written, in well under a second.
xxd -r -p <<<437265617469766520566f6963652046696c651a1a000a01291106020000ffff03030000ffffa60700000000 >loop.voc
[ "$(stat -c %s loop.voc)" = 44 ] || fail "loop.voc is not 44 bytes"
mkdir big
printf 'previous\n' >big/keep.wav
start=$(date +%s%N)
expect_error "Error saving file!" convert loop.voc big/new.wav
expect_error "Error saving file!" convert loop.voc big/keep.wav
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$ms" -lt 1000 ] || fail "refusing the oversized .WAV took $ms ms"
[ "$(listing big)" = "keep.wav " ] || fail "oversized .WAV left '$(listing big)'"
[ "$(cat big/keep.wav)" = previous ] || fail "oversized .WAV changed the previous file"

# --- Three such loops of 1 MHz silence in a 3906 Hz document as .SND: 3.3 TB, more than the
# disk holds.
python3 - <<'EOF2'
import struct
head = b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1129)
data = bytes([1]) + struct.pack('<I', 3)[:3] + bytes([0, 0, 0x80])            # one sample at 3906 Hz
loop = (bytes([6]) + struct.pack('<I', 2)[:3] + struct.pack('<H', 0xFFFF) +
        bytes([3]) + struct.pack('<I', 3)[:3] + struct.pack('<H', 0xFFFF) + bytes([255]) +
        bytes([7, 0, 0, 0]))
open('huge.voc', 'wb').write(head + data + loop * 3 + b'\0')
EOF2
need=$(( 65536 * 16778034 * 3 ))
avail=$(( $(stat -f -c '%a * %S' big) ))
if [ "$need" -le "$avail" ]; then
    echo "skip: the file system here has room for $need bytes of .SND"
else
    start=$(date +%s%N)
    expect_error "Error saving file!" convert huge.voc big/keep.snd
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$ms" -lt 1000 ] || fail "refusing the output larger than the disk took $ms ms"
    [ "$(listing big)" = "keep.wav " ] || fail "output larger than the disk left '$(listing big)'"
fi

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "all saving checks passed"
